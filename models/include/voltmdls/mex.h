// The exported interface of the model library: the only symbols it shows.
//
// Almost every function takes a model index first (MExGetModelIDX turns a model
// id into one), then the cell whose data block and drawing record it works on.
// Texts are 8-bit Windows-1252 bytes. Pictures are QImage objects: a "bitmap"
// returned by MExGetBmp / MExGetBmpHandle stays owned by the library, one from
// MExBuildModelBarBitmap belongs to the caller.
#pragma once

#include "voltmdls/records.h"

#include <string>

class QWidget;
class QFont;
class QPainter;
class QImage;
class QRegion;
class QToolBar;
class QComboBox;

#if defined(VOLTMDLS_BUILDING)
#define MEX_API extern "C" __attribute__((visibility("default")))
#else
#define MEX_API extern "C"
#endif

// Registry and toolbar
MEX_API int MExGetModelsCount();
MEX_API int MExGetModelIDX(unsigned modelId);
MEX_API unsigned MExGetModelID(int index);
MEX_API void MExGetNotPseudoModels(unsigned* ids, int count, int* found);
MEX_API char* MExGetLabel(int index);
MEX_API unsigned MExGetOnePortType(int index);
MEX_API unsigned MExGetMdlDataSize(int index);
MEX_API int MExHaveProperty(int index, unsigned property);
MEX_API int MExAreYouBox();
MEX_API const QImage* MExGetButtonBmp(int index);
MEX_API const QImage* MExGetButtonBmpHandle(int index);
MEX_API unsigned MExGetButtonBMP_ID(int index);
MEX_API void MExGetButtonString(int index, char* buffer);
MEX_API QImage* MExBuildModelBarBitmap(const unsigned* ids, int count, VSize size);
MEX_API int MExSetModelBarButtons(QToolBar* toolbar, const unsigned* ids, int count);

// Cell data
MEX_API void MExResetData(int index, CCompCellCore* cell);
MEX_API void MExResetIdeal(int index, CCompCellCore* cell);
MEX_API void MExNormalData(int index, CCompCellCore* cell);
MEX_API void MExUnNormalData(int index, CCompCellCore* cell);
MEX_API int MExCheckData(int index, CCompCellCore* cell);
MEX_API void MExGetValStr(int index, int width, int precision, char* buffer, CCompCellCore* cell);
MEX_API void MExGetParamStr(int index, unsigned contextId, int width, int precision,
                            const char* unit, char* buffer, CCompCellCore* cell);
MEX_API int MExGetModelParam(int index, unsigned contextId, CCompCellCore* cell, void* out);
MEX_API void MExChangeValue(int index, CCompCellCore* cell, unsigned stepKind, unsigned position);
MEX_API int MExEditData(int index, VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                        QWidget* window);
MEX_API int MExRtBtnEditData(int index, VRect cellRect, CCompCellCore* cell, char* labelBuffer,
                             QWidget* window);
MEX_API int MExShortCorrect(int index, CCompCellCore* cell, VPoint& p, int tolerance);
// 1 when a connection point of the cell reaches no other cell. Reads the
// counts of the lists only (their items may be null).
MEX_API int MExPointInAir(int index, const _strCONDESCRIPT* connections);

// Analysis
MEX_API CCmplx MExGetCompValue(int index, unsigned valueId, CCompCellCore* cell, _strAnlZ* anlz);
MEX_API void MExSetCompValue(int index, unsigned valueId, CCmplx value, CCompCellCore* cell,
                             _strAnlZ* anlz);
MEX_API CCmplx MExCalcConnection(int index, char connection, CCompCellCore* newCell,
                                 CCompCellCore* cellA, CCompCellCore* cellB, _strAnlZ* anlz);

// Context ids: quantities, units, graph defaults
MEX_API void MExCxtGetIDStr(unsigned contextId, char* buffer);
MEX_API void MExCxtGetTitleStr(unsigned contextId, char* buffer);
MEX_API void MExCxtGetUnits(int index, unsigned contextId, char* buffer);
MEX_API void MExCxtGetUnCmb(int index, unsigned contextId, QComboBox* combo);
MEX_API void MExCxtGetDflt(int index, unsigned contextId, _strGrphVar* variable);
MEX_API void MExCxtGetArray(CCompCellCore* cell, unsigned* ids, int* count, int dataOnly);
MEX_API int MExCxtGetDfltPrmNumber(int index);
MEX_API void MExGetPrvRstrNames(int index, unsigned* count, unsigned* ids);

// Drawing
MEX_API const QImage* MExGetBmp(int index, _str_DRAWCOMP* draw);
MEX_API const QImage* MExGetBmpHandle(int index, _str_DRAWCOMP* draw, _strAnlZ* anlz);
MEX_API int MExGetBmpArrSize(int index, _str_DRAWCOMP* draw);
MEX_API void MExSetDrawStruct(int index, QWidget* window, const QFont* font, _str_DRAWCOMP* draw,
                              VSize& size, VPoint& p, CompSet mode);
MEX_API void MExSetDim(int index, _str_DRAWCOMP* draw);
MEX_API void MExPutBmp(int index, _str_DRAWCOMP* draw, QPainter* surface, unsigned rasterOp,
                       _strAnlZ* anlz);
MEX_API void MExUpdateOneCell(int index, _str_DRAWCOMP* draw, QPainter* dc, const QFont* font,
                              _strAnlZ* anlz, CCompCellCore* cell);
MEX_API void MExSetCompRgn(int index, CCompCellCore* cell, QRegion* region);
MEX_API void MExSetResistorView(int stateWord, CCompCellCore* cell, QWidget* window,
                                const QFont* font, VSize& size, VPoint& p, CompSet mode);
MEX_API void MExPrintBitmap(VRect& rect, QPainter* surface, const QImage* bitmap);
MEX_API void MExMakeCellWinPos(QWidget* window, VRect& cell, QWidget* parent);

// Strings
MEX_API void MExCutCString(std::string& src, char* dst, int n);
MEX_API void MExDoCStringLEN(std::string& src, std::string& dst, int n);

// Raster operations MExPutBmp understands: copy the picture, AND it with the
// surface (white leaves the background visible), or paint its area white.
enum MExRasterOp : unsigned { kRopCopy = 1, kRopAnd = 2, kRopWhite = 3 };
