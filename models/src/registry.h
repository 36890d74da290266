// The model registry: one model object per kind of component, in a fixed
// order, built when the library is first used.
#pragma once

#include "cmpmdl.h"

#include <cstdint>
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

    Registry() = default;
    ~Registry();
    Registry(const Registry&) = delete;
    Registry& operator=(const Registry&) = delete;

    int Count() const { return static_cast<int>(models_.size()); }
    int IndexOf(unsigned modelId) const;

    // The model at `index`, with all its pictures. Rendering the pictures is
    // most of the cost of starting the library and a headless run never
    // draws, so a model's pictures are rendered when it is first reached this
    // way, not when the registry is built. An invalid index is an internal
    // error.
    Cmpmdl& At(int index);
    Cmpmdl* ById(unsigned modelId);

    // Read-only access for listing the models (ids, labels, the component
    // bar): the model with its button picture but without rendering its
    // component pictures.
    const Cmpmdl& At(int index) const;
    const Cmpmdl* ById(unsigned modelId) const;

    // The model without rendering any picture, for what it knows without
    // them: its id, label, data block size and properties. Reading a lesson
    // and listing the models ask this much of every model.
    Cmpmdl& Info(int index);

    const std::string& PictureLibrary() const { return libraryName_; }

private:
    enum class Pictures : std::uint8_t { None, Button, All };

    static std::unique_ptr<Registry> Build(int screenWidth);
    Cmpmdl& Model(int index, Pictures needed) const;

    std::vector<std::unique_ptr<Cmpmdl>> models_;
    // What each model has rendered so far.
    mutable std::vector<Pictures> pictures_;
    std::string libraryName_;
    // The picture library stays open while the registry lives, for pictures
    // rendered on first use.
    void* library_ = nullptr;
    ResLoadBitmapsFn load_ = nullptr;
    double ratio_ = 1.0;
};

} // namespace voltmdls
