// The exported entry points: thin forwarding to the registry and the models.
#include "voltmdls/mex.h"

#include "contexts.h"
#include "draw/drawkit.h"
#include "passive.h"
#include "registry.h"
#include "resources.h"
#include "valuetext.h"

#include "voltaria/platform/messages.h"
#include "voltaria/platform/text1252.h"

#include "widgets/widgetport.h"

#include <QPainter>

#include <cstdio>
#include <cstdlib>
#include <cstring>

using voltmdls::Registry;

namespace {

// Lookup for the calls that use a model's pictures or work on a cell; calls that only need fixed
// facts about a model go through Info instead. The index is handed to the registry unchanged.
voltmdls::Cmpmdl& Model(int index) { return Registry::Instance().At(index); }

// For what a model knows without its pictures.
voltmdls::Cmpmdl& Info(int index) { return Registry::Instance().Info(index); }

} // namespace

// Registry and toolbar

MEX_API int MExGetModelsCount() { return Registry::Instance().Count(); }

MEX_API int MExGetModelIDX(unsigned modelId) { return Registry::Instance().IndexOf(modelId); }

MEX_API unsigned MExGetModelID(int index) { return Info(index).Id(); }

// Collects the ids from 600 to 699 in registry order. The ids array must have room for count
// entries; on a null array the function returns at once and found keeps its old value.
MEX_API void MExGetNotPseudoModels(unsigned* ids, int count, int* found) {
    if (!ids) {
        return;
    }
    Registry& registry = Registry::Instance();
    // The count bounds the entries looked at, not just the ids written, so written can never pass
    // the end of the array. With count 10 and a registry of 40, only the first 10 entries are
    // examined.
    const int n = count < registry.Count() ? count : registry.Count();
    int written = 0;
    for (int i = 0; i < n; ++i) {
        const unsigned id = registry.Info(i).Id();
        if (id >= 600 && id <= 699) {
            ids[written++] = id;
        }
    }
    if (found) {
        *found = written;
    }
}

MEX_API char* MExGetLabel(int index) { return Info(index).Label(); }

// The type follows from the model id alone, so no cell is needed.
MEX_API unsigned MExGetOnePortType(int index) { return voltmdls::OnePortTypeOf(Info(index).Id()); }

MEX_API unsigned MExGetMdlDataSize(int index) { return Info(index).GetMdlDataSize(); }

MEX_API int MExHaveProperty(int index, unsigned property) {
    return Info(index).HaveProperty(property);
}

MEX_API int MExAreYouBox() { return 1; }

MEX_API const QImage* MExGetButtonBmp(int index) { return Model(index).ButtonBitmap(); }

MEX_API const QImage* MExGetButtonBmpHandle(int index) { return Model(index).ButtonBitmap(); }

MEX_API unsigned MExGetButtonBMP_ID(int index) {
    return voltmdls::ButtonBitmapOf(Info(index).Id());
}

// A model without a caption leaves the buffer as it was, so a caller that needs a defined text
// must set one first. The buffer must hold the whole caption and its terminating zero, as no
// length is passed.
MEX_API void MExGetButtonString(int index, char* buffer) {
    const char* caption = voltmdls::ButtonCaptionOf(Info(index).Id());
    if (caption && buffer) {
        std::strcpy(buffer, caption);
    }
}

// Paints the button pictures side by side into one new image, slot 0 at the left. A null id list
// means the whole registry in its own order. The caller owns the returned image and must delete
// it; null comes back when there is nothing to paint, the size is unusable or the image can't be
// allocated.
MEX_API QImage* MExBuildModelBarBitmap(const unsigned* ids, int count, VSize size) {
    const Registry& registry = Registry::Instance();
    std::vector<const voltmdls::Cmpmdl*> models;
    if (!ids) {
        for (int i = 0; i < registry.Count(); ++i) {
            models.push_back(&registry.At(i));
        }
    } else {
        for (int i = 0; i < count; ++i) {
            // An id whose lookup gives null still takes its place in the list, so slot numbers
            // keep matching positions in ids; the slot is simply left transparent.
            models.push_back(registry.ById(ids[i]));
        }
    }
    // Computed in 64 bits so that a large count times the button width can't overflow before the
    // limit is tested. For example, 40 models at 24 pixels give 960, well below 32767.
    const long long width = static_cast<long long>(models.size()) * size.cx;
    if (models.empty() || size.cx <= 0 || size.cy <= 0 || width > 32767) {
        return nullptr;
    }
    auto* strip = new QImage(static_cast<int>(width), size.cy, QImage::Format_ARGB32_Premultiplied);
    // QImage reports a failed allocation as a null image rather than by an exception.
    if (strip->isNull()) {
        delete strip;
        return nullptr;
    }
    // A new QImage holds uninitialised pixels; without this fill, slots with no picture and the
    // see-through parts of buttons would show garbage.
    strip->fill(Qt::transparent);
    QPainter painter(strip);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (size_t slot = 0; slot < models.size(); ++slot) {
        const QImage* button = models[slot] ? models[slot]->ButtonBitmap() : nullptr;
        if (button) {
            painter.drawImage(QRect(static_cast<int>(slot) * size.cx, 0, size.cx, size.cy), *button);
        }
    }
    // The painter must let go of the image before the caller may use or delete it.
    painter.end();
    return strip;
}

// Builds one button per command id and hands the list to the widget module. Returns 1 once the
// buttons are handed over, 0 without a toolbar or a widget module.
MEX_API int MExSetModelBarButtons(QToolBar* toolbar, const unsigned* ids, int count) {
    if (!toolbar) {
        return 0;
    }
    const Registry& registry = Registry::Instance();
    std::vector<unsigned> commands;
    if (!ids) {
        for (int i = 0; i < registry.Count(); ++i) {
            commands.push_back(registry.At(i).Id());
        }
    } else {
        // A negative count is treated as zero, which gives an empty button list instead of an
        // invalid pointer range.
        commands.assign(ids, ids + (count > 0 ? count : 0));
    }
    std::vector<voltmdls::BarButton> buttons;
    buttons.reserve(commands.size());
    for (unsigned id : commands) {
        const char* caption = voltmdls::ButtonCaptionOf(id);
        // An id without a caption gets its number as text, so the button can still be told apart.
        // Captions are stored in code page 1252 and must be decoded before Qt shows them.
        buttons.push_back(
            {id, caption ? voltaria::platform::DecodeCp1252(caption) : QString::number(id),
             voltmdls::ButtonIcon(voltmdls::ButtonBitmapOf(id))});
    }
    const voltmdls::WidgetPort* widgets = voltmdls::Widgets();
    if (!widgets) {
        return 0;
    }
    // The button array lives only until this function returns, so the callee may not keep the
    // pointer.
    widgets->setModelBarButtons(toolbar, buttons.data(), static_cast<int>(buttons.size()));
    return 1;
}

// Cell data

MEX_API void MExResetData(int index, CCompCellCore* cell) { Model(index).ResetData(cell); }

MEX_API void MExResetIdeal(int index, CCompCellCore* cell) { Model(index).ResetIdeal(cell); }

MEX_API void MExNormalData(int index, CCompCellCore* cell) { Model(index).NormalData(cell); }

MEX_API void MExUnNormalData(int index, CCompCellCore* cell) { Model(index).UnNormalData(cell); }

MEX_API int MExCheckData(int index, CCompCellCore* cell) { return Model(index).CheckData(cell); }

MEX_API void MExGetValStr(int index, int width, int precision, char* buffer, CCompCellCore* cell) {
    Model(index).GetValStr(width, precision, buffer, cell);
}

MEX_API void MExGetParamStr(int index, unsigned contextId, int width, int precision,
                            const char* unit, char* buffer, CCompCellCore* cell) {
    Model(index).GetParamStr(contextId, width, precision, unit, buffer, cell);
}

MEX_API int MExGetModelParam(int index, unsigned contextId, CCompCellCore* cell, void* out) {
    return Model(index).GetModelParam(contextId, cell, out);
}

MEX_API void MExChangeValue(int index, CCompCellCore* cell, unsigned stepKind, unsigned position) {
    Model(index).ChangeValue(cell, stepKind, position);
}

MEX_API int MExEditData(int index, VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                        QWidget* window) {
    return Model(index).EditData(cellRect, cell, labelBuffer, window);
}

MEX_API int MExRtBtnEditData(int index, VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                             QWidget* window) {
    return Model(index).RtBtnEditData(cellRect, cell, labelBuffer, window);
}

// Pulls p onto the line through the cell's first connection point when it is no further off than
// the tolerance. With orientation 0, an end at y 100 and tolerance 5, a p.y of 103 becomes 100 and
// the result is 1; at 106 p stays and the result is 0. Only one coordinate is ever changed, and
// orientations other than 0 and 1 leave p alone.
MEX_API int MExShortCorrect(int, CCompCellCore* cell, VPoint& p, int tolerance) {
    const VPoint& end = cell->draw.points[0];
    switch (cell->draw.orientation) {
    case 0:
        if (std::abs(p.y - end.y) <= tolerance) {
            p.y = end.y;
            return 1;
        }
        return 0;
    case 1:
        if (std::abs(p.x - end.x) <= tolerance) {
            p.x = end.x;
            return 1;
        }
        return 0;
    default:
        return 0;
    }
}

// Returns 1 when a terminal has nothing connected. Two-terminal models need an entry in both of
// the first two lists, model 601 only in the first; any other id gives 0 whatever its lists hold.
// A new model with terminals must be added to these id tests to be covered.
MEX_API int MExPointInAir(int index, const _strCONDESCRIPT* connections) {
    const unsigned id = Model(index).Id();
    const bool twoTerminal = id == 600 || (id >= 602 && id <= 609) || id == 611 || id == 616 ||
                             (id >= 621 && id <= 627) || (id >= 686 && id <= 688);
    if (twoTerminal) {
        return connections->lists[0].count == 0 || connections->lists[1].count == 0 ? 1 : 0;
    }
    if (id == 601) {
        return connections->lists[0].count == 0 ? 1 : 0;
    }
    return 0;
}

// Analysis

MEX_API CCmplx MExGetCompValue(int index, unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz) {
    return Model(index).GetCompValue(valueId, cell, anlz);
}

MEX_API void MExSetCompValue(int index, unsigned valueId, CCmplx value, CCompCellCore* cell,
                             _strAnlZ* anlz) {
    Model(index).SetCompValue(valueId, value, cell, anlz);
}

MEX_API CCmplx MExCalcConnection(int index, char connection, CCompCellCore* newCell,
                                 CCompCellCore* cellA, CCompCellCore* cellB, _strAnlZ* anlz) {
    return Model(index).CalcConnection(connection, newCell, cellA, cellB, anlz);
}

// Context ids

MEX_API void MExCxtGetIDStr(unsigned contextId, char* buffer) {
    const char* title = voltmdls::ContextTitle(contextId);
    if (!title) {
        char text[96];
        std::snprintf(text, sizeof text, "Cmpmdl::GetContextIDStr(%u.. - undefined ID!", contextId);
        voltaria::platform::ShowMessage(text);
        return;
    }
    std::strcpy(buffer, title);
}

// Unlike MExCxtGetIDStr, an unknown id passes silently here; the buffer is left unchanged.
MEX_API void MExCxtGetTitleStr(unsigned contextId, char* buffer) {
    if (const char* title = voltmdls::ContextEnglishTitle(contextId)) {
        std::strcpy(buffer, title);
    }
}

MEX_API void MExCxtGetUnits(int, unsigned contextId, char* buffer) {
    std::strcpy(buffer, voltmdls::ContextUnits(contextId));
}

// Only index -1 fills the combo box; with a model index the call does nothing.
MEX_API void MExCxtGetUnCmb(int index, unsigned contextId, QComboBox* combo) {
    if (index != -1 || !combo) {
        return;
    }
    // A combo box exists only where the module is loaded already or can be.
    if (const voltmdls::WidgetPort* widgets = voltmdls::Widgets()) {
        widgets->fillUnitCombo(combo, QString::fromLatin1(voltmdls::ContextUnits(contextId)));
    }
}

MEX_API void MExCxtGetDflt(int index, unsigned contextId, _strGrphVar* variable) {
    if (index == -1 && variable) {
        voltmdls::FillGraphDefaults(contextId, variable);
    }
}

// On entry count holds the capacity of ids, on return the number written. Ids that don't fit are
// dropped from the end without notice: a voltmeter that offers its voltage, internal resistance
// and range loses the range when the capacity is 2.
MEX_API void MExCxtGetArray(CCompCellCore* cell, unsigned* ids, int* count, int dataOnly) {
    std::vector<unsigned> list;
    Model(cell->modelIdx).CxtGetArray(cell, list, dataOnly != 0);
    const int limit = *count;
    int copied = 0;
    for (unsigned id : list) {
        if (copied >= limit) {
            break;
        }
        ids[copied++] = id;
    }
    *count = copied;
}

MEX_API int MExCxtGetDfltPrmNumber(int) { return 1; }

MEX_API void MExGetPrvRstrNames(int index, unsigned* count, unsigned* ids) {
    Model(index).GetPrvRstrNames(count, ids);
}

// Drawing

MEX_API const QImage* MExGetBmp(int index, _str_DRAWCOMP* draw) { return Model(index).GetBmp(draw); }

MEX_API const QImage* MExGetBmpHandle(int index, _str_DRAWCOMP* draw, _strAnlZ* anlz) {
    return Model(index).GetBmpHandle(draw, anlz);
}

// The size is that of the picture set for the record's current presentation, so it can change when
// the presentation does.
MEX_API int MExGetBmpArrSize(int index, _str_DRAWCOMP* draw) {
    return Model(index).Set(draw->presentation).Size();
}

MEX_API void MExSetDrawStruct(int index, QWidget* window, const QFont* font, _str_DRAWCOMP* draw,
                              VSize& size, VPoint& p, CompSet mode) {
    Model(index).SetDrawStruct(window, font, draw, size, p, mode);
}

MEX_API void MExSetDim(int index, _str_DRAWCOMP* draw) { Model(index).SetDim(draw); }

MEX_API void MExPutBmp(int index, _str_DRAWCOMP* draw, QPainter* surface, unsigned rasterOp,
                       _strAnlZ* anlz) {
    voltmdls::Cmpmdl& model = Model(index);
    // The picture is chosen from the drawing record and analysis state first, then painted by the
    // same model.
    model.PutBmp(model.GetBmpHandle(draw, anlz), draw, surface, rasterOp);
}

MEX_API void MExUpdateOneCell(int index, _str_DRAWCOMP* draw, QPainter* dc, const QFont* font,
                              _strAnlZ* anlz, CCompCellCore* cell) {
    Model(index).UpdateOneCell(draw, dc, font, anlz, cell);
}

MEX_API void MExSetCompRgn(int index, CCompCellCore* cell, QRegion* region) {
    Model(index).SetCompRgn(cell, region);
}

// Lays out a resistor cell again for the given state word; cells of other models are ignored.
MEX_API void MExSetResistorView(int stateWord, CCompCellCore* cell, QWidget* window,
                                const QFont* font, VSize& size, VPoint& p, CompSet mode) {
    if (!cell || cell->modelId != 602) {
        return;
    }
    // The word must be in place before the colour code is updated and the layout runs, and it is
    // written again at the end.
    cell->draw.StateWord() = stateWord;
    voltmdls::Cmpmdl& model = Model(cell->modelIdx);
    // If the registry entry is not a CResistor, only the colour code step is skipped; the layout
    // still runs.
    if (auto* resistor = dynamic_cast<voltmdls::CResistor*>(&model)) {
        resistor->UpdateColourCode(cell);
    }
    model.SetDrawStruct(window, font, &cell->draw, size, p, mode);
    // The layout reuses the model-extra words; the view asked for stays.
    cell->draw.StateWord() = stateWord;
}

MEX_API void MExPrintBitmap(VRect& rect, QPainter* surface, const QImage* bitmap) {
    if (!surface || !bitmap) {
        return;
    }
    // Right and bottom are exclusive: left 10 and right 50 give a width of 40.
    voltmdls::draw::PrintPicture(
        surface, *bitmap,
        QRectF(rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top));
}

// Without the widget module the window stays where it is.
MEX_API void MExMakeCellWinPos(QWidget* window, VRect& cell, QWidget* parent) {
    if (!window) {
        return;
    }
    if (const voltmdls::WidgetPort* widgets = voltmdls::Widgets()) {
        widgets->placeCellWindow(window, cell, parent);
    }
}

// Strings

MEX_API void MExCutCString(std::string& src, char* dst, int n) {
    if (!dst || n <= 0) {
        return;
    }
    const size_t limit = static_cast<size_t>(n);
    // One byte is kept for the terminating zero, so at most n - 1 characters are copied:
    // "Resistor" with n 5 becomes "Resi", while a four-character text fits whole.
    const size_t length = src.size() < limit ? src.size() : limit - 1;
    std::memcpy(dst, src.data(), length);
    dst[length] = '\0';
}

// Makes dst exactly n characters long, cutting or padding with spaces: "Ohm" with n 6 gets three
// spaces, "Resistor" with n 4 becomes "Resi". Zero or a negative n gives an empty string. As
// substr builds a separate copy, src and dst may be the same string.
MEX_API void MExDoCStringLEN(std::string& src, std::string& dst, int n) {
    const size_t limit = n > 0 ? static_cast<size_t>(n) : 0;
    dst = src.substr(0, limit);
    dst.resize(limit, ' ');
}
