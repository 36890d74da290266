/*
 * Builds one object for each model in a fixed table and hands them out by index or id, loading
 * their pictures when first asked for. Build chooses a picture library by screen width, opens it,
 * finds its loader and fills the model list; Instance does this on first use and Rebuild replaces
 * the whole registry. The lookups all pass through Model, which raises a model's picture level as
 * far as the caller needs. The loader's ratio and entry point are shared globals that Build sets,
 * so one registry has to go before the next is built.
 */
#include "registry.h"

#include "diode.h"
#include "loads.h"
#include "meters.h"
#include "passive.h"
#include "sources.h"

#include "voltaria/platform/messages.h"
#include "voltaria/platform/screen.h"

#include <QGuiApplication>

#include <dlfcn.h>

#include <cstdlib>
#include <filesystem>

namespace voltmdls {
namespace {

namespace platform = voltaria::platform;

// Empty until Instance or Rebuild runs. It owns the models, so references to them end when it is
// replaced.
std::unique_ptr<Registry> g_registry;

// Gives every model class a creator of the same signature, so that ModelRow can keep a plain
// function pointer.
template <class Model> std::unique_ptr<Cmpmdl> Make(const ModelInfo& info) {
    return std::make_unique<Model>(info);
}

struct ModelRow {
    ModelInfo info;
    std::unique_ptr<Cmpmdl> (*make)(const ModelInfo&);
};

// The model array, in the order every index depends on.
std::vector<ModelRow> ModelTable() {
    // Index and id differ: 606 stands at index 4, and 627 comes before 616. Moving or inserting a
    // row shifts the index of each row after it.
    return {
        {{600, "", 801, 2, {1059}, {1356}}, Make<CShort>},
        {{601, "g", 802, 1, {1051}, {1300}}, Make<CGrnd>},
        {{602, "R", 803, 2, {1068}, {1304}}, Make<CResistor>},
        {{603, "r", 810, 2, {1063}, {1308}}, Make<CResistor_Var>},
        {{606, "J", 806, 2, {1116}, {1312}}, Make<CCurrent_DC>},
        {{607, "E", 807, 2, {1031, 1039, 1043}, {1316}}, Make<CVoltage_DC>},
        {{627, "Sp", 860, 2, {1035}, {1389}}, Make<CSupl_DC>},
        {{616, "D", 816, 2, {1055}, {1320}}, Make<CDiode0>},
        {{621, "SW", 822, 2, {1076}, {1324}}, Make<CSwitch>},
        {{622, "B", 855, 2, {1084}, {1328}}, Make<CLamp>},
        {{623, "PB", 856, 2, {1088}, {1332}}, Make<CPushBtn>},
        {{624, "Bl", 857, 2, {1096}, {1336}}, Make<CBell>},
        {{625, "Vnt", 858, 2, {1112}, {1340}}, Make<CVent>},
        {{626, "Fs", 859, 2, {1104}, {1344}}, Make<CFuse>},
        {{686, "V", 851, 2, {1072}, {1348}}, Make<CVMeter>},
        {{687, "A", 852, 2, {1047}, {1352}}, Make<CAMeter>},
        {{700, "PsI", 809, 2, {}, {}}, Make<CPseudoIMPD>},
        {{701, "PsV", 809, 2, {}, {}}, Make<CPseudoVLTG>},
        {{702, "PsC", 809, 2, {}, {}}, Make<CPseudoCURR>},
        {{703, "PVC", 809, 5, {}, {}}, Make<CPseudoVCC>},
        {{704, "PMTR", 809, 2, {}, {}}, Make<CPseudoMeter>},
        {{705, "PDIO", 809, 2, {}, {}}, Make<CPseudoDiode>},
    };
}

// The picture libraries lie beside this library, unless the environment
// names another folder.
std::filesystem::path PictureLibraryFolder() {
    // A variable that is set but empty counts as not set.
    if (const char* folder = std::getenv("VOLTARIA_ARTLIB_DIR"); folder && *folder) {
        return folder;
    }
    Dl_info info{};
    // dladdr finds which loaded file holds the given address; a function of this library therefore
    // leads to this library's own path.
    if (dladdr(reinterpret_cast<void*>(&PictureLibraryFor), &info) && info.dli_fname) {
        return std::filesystem::path(info.dli_fname).parent_path();
    }
    return std::filesystem::current_path();
}

// Pictures are rendered at the screen's device pixel ratio, so that they stay
// sharp when the logical screen is scaled up to a large display. The picture
// library's ratio entry point is optional; the plain one serves ratio 1. Both
// belong to the one registry that exists at a time (its library stays open).
ResLoadBitmapsAtRatioFn g_loadAtRatio = nullptr;
double g_ratio = 1.0;

// Has the plain loader's signature, so Build can put it in that place; the ratio reaches it
// through g_ratio. It may be used only when g_loadAtRatio is not null.
QImage* LoadAtScreenRatio(void* library, unsigned number) {
    return g_loadAtRatio(library, number, g_ratio);
}

// The cast gives null when there is no application object or it is not a GUI one, and the ratio is
// then 1.
double ScreenRatio() {
    const auto* app = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    return app ? app->devicePixelRatio() : 1.0;
}

[[noreturn]] void FailInitialisation(const std::string& libraryName) {
    platform::ShowMessage("Can't load " + libraryName + ".DLL");
    platform::Message failure{"Can't perform models array initialization!", {},
                              platform::MsgIcon::Warning, platform::MsgButtons::Ok};
    platform::MessageSink& sink = platform::CurrentMessageSink();
    sink.Show(failure);
    sink.Terminate(failure);
    std::_Exit(EXIT_FAILURE); // a sink's Terminate never returns; make sure of it
}

} // namespace

// Widths between the exact sizes go by range: 900 gives ARTLIB_68 and 1000 gives ARTLIB_71. The
// exact test for 1024 is needed because that width fails w < 1024 and would otherwise reach the
// last line.
const char* PictureLibraryFor(int w) {
    if (w == 640) {
        return "ARTLIB_46";
    }
    if (w == 800) {
        return "ARTLIB_68";
    }
    if (w == 1024) {
        return "ARTLIB_71";
    }
    if (w < 750) {
        return "ARTLIB_46";
    }
    if (w < 950) {
        return "ARTLIB_68";
    }
    if (w < 1024) {
        return "ARTLIB_71";
    }
    return "ARTLIB_46";
}

// Maps a model to the pseudo model, 700 to 705, that stands for its kind of one-port: a resistor
// 602 gives 700, a voltmeter 686 gives 704. Ids outside the listed ranges, such as 600 and 601,
// come back unchanged, and so do the pseudo ids, so applying it twice does no harm.
unsigned OnePortTypeOf(unsigned id) {
    if ((id >= 602 && id <= 605) || (id >= 621 && id <= 626) || id == 700) {
        return 700;
    }
    if (id == 606 || id == 609 || id == 702) {
        return 702;
    }
    if (id == 607 || id == 608 || id == 627 || id == 701) {
        return 701;
    }
    if ((id >= 611 && id <= 614) || id == 703) {
        return 703;
    }
    if (id >= 616 && id <= 618) {
        return 705;
    }
    if (id == 686 || id == 687) {
        return 704;
    }
    return id;
}

unsigned ButtonBitmapOf(unsigned id) {
    struct Row {
        unsigned id;
        unsigned bitmap;
    };
    static constexpr Row kRows[] = {
        {600, 801}, {601, 802}, {602, 803}, {603, 810}, {604, 804}, {605, 805}, {606, 806},
        {607, 807}, {608, 811}, {609, 812}, {611, 808}, {612, 813}, {613, 809}, {614, 809},
        {615, 809}, {617, 809}, {618, 809}, {616, 816}, {619, 814}, {620, 815}, {621, 822},
        {622, 855}, {623, 856}, {624, 857}, {625, 858}, {626, 859}, {627, 860}, {686, 851},
        {687, 852}, {688, 853}, {689, 854},
    };
    // The rows are not sorted by id (616 follows 618), hence the plain search. An id without a row
    // gives 0.
    for (const Row& r : kRows) {
        if (r.id == id) {
            return r.bitmap;
        }
    }
    return 0;
}

// The texts are literals, so the caller must not free them. An unknown id gives null, which has to
// be tested before use.
const char* ButtonCaptionOf(unsigned id) {
    switch (id) {
    case 600: return "Short";
    case 601: return "Ground";
    case 602: return "Resistor";
    case 603: return "Var. Resistor";
    case 604: return "Capacitor";
    case 605: return "Inductor";
    case 606:
    case 609: return "DC Current Source";
    case 607: return "DC Voltage Source";
    case 608: return "AC Voltage Source";
    case 611: return "Voltage Controlled Current source";
    case 612: return "Voltage Controlled Voltage source";
    case 613: return "Current Controlled Voltage source";
    case 614: return "Current Controlled Current source";
    case 615: return "Coupled Inductors";
    case 616: return "Diode";
    case 617: return "Diode1";
    case 618: return "Diode2";
    case 619: return "p-n-p Transistor";
    case 620: return "n-p-n Transistor";
    case 621: return "Switch";
    case 622: return "Bulb";
    case 623: return "Push button";
    case 624: return "Bell";
    case 625: return "Ventilator";
    case 626: return "Fuse";
    case 627: return "DC Voltage Supplier";
    case 686: return "Voltmeter";
    case 687: return "Ampermeter";
    case 688: return "Ohmmeter";
    case 689: return "AVOmeter";
    default: return nullptr;
    }
}

std::unique_ptr<Registry> Registry::Build(int screenWidth) {
    const std::string name = PictureLibraryFor(screenWidth);
    const std::filesystem::path file = PictureLibraryFolder() / (name + ".so");
    // RTLD_NOW resolves the library's functions at once, so an unresolved one fails here and not
    // at the first picture.
    void* library = dlopen(file.c_str(), RTLD_NOW | RTLD_LOCAL);
    ResLoadBitmapsFn load =
        library ? reinterpret_cast<ResLoadBitmapsFn>(dlsym(library, voltaria::artlib::kResLoadBitmapsSymbol))
                : nullptr;
    // Reached both when the library does not open and when it lacks the entry point; only the
    // second case has something to close. FailInitialisation does not return, so load is valid
    // from here on.
    if (!load) {
        if (library) {
            dlclose(library);
        }
        FailInitialisation(name);
    }
    g_loadAtRatio = reinterpret_cast<ResLoadBitmapsAtRatioFn>(
        dlsym(library, voltaria::artlib::kResLoadBitmapsAtRatioSymbol));
    g_ratio = ScreenRatio();
    // The ratio loader replaces the plain one only if the library offers it and the screen is
    // scaled.
    if (g_loadAtRatio && g_ratio != 1.0) {
        load = LoadAtScreenRatio;
    }
    auto registry = std::make_unique<Registry>();
    registry->libraryName_ = name;
    // From here the registry owns the handle, and its destructor closes it.
    registry->library_ = library;
    registry->load_ = load;
    registry->ratio_ = g_ratio;
    for (const ModelRow& row : ModelTable()) {
        // Pushing in table order is what makes a model's index equal its row number.
        registry->models_.push_back(row.make(row.info));
    }
    // Runs parallel to models_, one level per index, and starts with nothing loaded.
    registry->pictures_.assign(registry->models_.size(), Pictures::None);
    return registry;
}

Registry::~Registry() {
    // Every picture is a copy of our own; the models go before the library
    // all the same.
    models_.clear();
    if (library_) {
        dlclose(library_);
    }
}

Registry& Registry::Instance() {
    if (!g_registry) {
        g_registry = Build(platform::LogicalScreenSize().width);
    }
    return *g_registry;
}

void Registry::Rebuild(int screenWidth) {
    // The old registry goes first: Build overwrites the loader globals that its load_ may depend
    // on. References obtained from it are invalid afterwards.
    g_registry.reset();
    g_registry = Build(screenWidth);
}

// Returns -1 for an id not in the table; ById turns that into null, while Model treats it as an
// internal error.
int Registry::IndexOf(unsigned modelId) const {
    for (size_t i = 0; i < models_.size(); ++i) {
        if (models_[i]->Id() == modelId) {
            return static_cast<int>(i);
        }
    }
    return -1;
}

Cmpmdl& Registry::Model(int index, Pictures needed) const {
    if (index < 0 || index >= Count()) {
        platform::InternalErrorExit("Cmpmdl::model index out of the range!");
    }
    const auto i = static_cast<size_t>(index);
    Cmpmdl& model = *models_[i];
    // Relies on the levels being ordered None, Button, All. A level only rises, so asking for less
    // later neither reloads nor drops pictures.
    if (pictures_[i] < needed) {
        // Without a loader only the button picture (the model library's own)
        // is rendered; the full load renders it again with everything else.
        model.LoadPictures(library_, needed == Pictures::All ? load_ : nullptr, ratio_);
        pictures_[i] = needed;
    }
    return model;
}

// The full load happens on the first call for an index; later calls only return the model.
Cmpmdl& Registry::At(int index) { return Model(index, Pictures::All); }

// Through a const registry only the button picture is ensured, so the other pictures are there
// only if a non-const At or ById has loaded them.
const Cmpmdl& Registry::At(int index) const { return Model(index, Pictures::Button); }

// For callers that need a model's data and no pictures; it triggers no loading.
Cmpmdl& Registry::Info(int index) {
    return Model(index, Pictures::None);
}

Cmpmdl* Registry::ById(unsigned modelId) {
    const int index = IndexOf(modelId);
    return index < 0 ? nullptr : &At(index);
}

const Cmpmdl* Registry::ById(unsigned modelId) const {
    const int index = IndexOf(modelId);
    return index < 0 ? nullptr : &At(index);
}

} // namespace voltmdls
