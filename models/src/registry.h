// The model registry: one model object per kind of component, in a fixed
// order, built when the library is first used.
#pragma once

#include "cmpmdl.h"

#include <memory>
#include <string>
#include <vector>

namespace voltmdls {

// Name of the picture library that serves a screen width.
const char* PictureLibraryFor(int screenWidth);

// One-port type of a model id, also for ids without a model object.
unsigned OnePortTypeOf(unsigned modelId);

// Button picture number by model id, also for ids without a model object; 0
// when the id has none.
unsigned ButtonBitmapOf(unsigned modelId);

// Toolbar caption by model id; null when the id has none.
const char* ButtonCaptionOf(unsigned modelId);

class Registry {
public:
    // The registry, built on first use for the logical screen's width. When the
    // picture library cannot be loaded, the failure is shown and the process
    // ends through the internal-error path (the library cannot work without it).
    static Registry& Instance();

    // Builds the registry again for another screen width (tests, and a program
    // that changes its logical screen before showing any component).
    static void Rebuild(int screenWidth);

    int Count() const { return static_cast<int>(models_.size()); }
    int IndexOf(unsigned modelId) const;
    // The model at `index`; an invalid index is an internal error.
    Cmpmdl& At(int index) const;
    Cmpmdl* ById(unsigned modelId) const;
    const std::string& PictureLibrary() const { return libraryName_; }

private:
    static std::unique_ptr<Registry> Build(int screenWidth);

    std::vector<std::unique_ptr<Cmpmdl>> models_;
    std::string libraryName_;
};

} // namespace voltmdls
