/*
 * Reads a set of cabinets through libmspack and writes out its members. Open follows each
 * cabinet's header to the next one, asking its caller where that lies, and appends them into one
 * joined set. Members and Extract then both walk the file list of the first cabinet, which after
 * the joining covers the whole set, so a position in Members is the index Extract takes. Failures
 * come back as false with the reason in lastError_.
 */
#include "voltaria/setup/cabinet.h"

#include "voltaria/setup/safepath.h"

#include <list>

#include <mspack.h>

namespace voltaria::setup {
namespace {

// A set that names more continuations than this loops or is damaged.
constexpr std::size_t kMaxCabinets = 255;

// Seek and read errors share one text, as do bad data and failed decompression; a code without a
// case keeps its number, so that the report still tells it.
std::string ErrorText(int code) {
    switch (code) {
    case MSPACK_ERR_OK:
        return "no error";
    case MSPACK_ERR_OPEN:
        return "cannot open the file";
    case MSPACK_ERR_READ:
    case MSPACK_ERR_SEEK:
        return "cannot read the file (truncated?)";
    case MSPACK_ERR_WRITE:
        return "cannot write the file";
    case MSPACK_ERR_SIGNATURE:
        return "not a cabinet";
    case MSPACK_ERR_DATAFORMAT:
    case MSPACK_ERR_DECRUNCH:
        return "the cabinet is damaged";
    case MSPACK_ERR_CHECKSUM:
        return "bad checksum: the cabinet is damaged";
    case MSPACK_ERR_NOMEMORY:
        return "out of memory";
    default:
        return "error " + std::to_string(code);
    }
}

} // namespace

struct CabinetSet::Impl {
    mscab_decompressor* cabd = nullptr;
    std::vector<mscabd_cabinet*> cabs;
    // libmspack keeps pointers to the file names it was given.
    std::list<std::string> names;

    // The cabinets must be closed before the decompressor that opened them is destroyed.
    ~Impl() {
        if (cabd) {
            // The cabinets are joined into one set: closing one closes all.
            if (!cabs.empty()) {
                cabd->close(cabd, cabs.front());
            }
            mspack_destroy_cab_decompressor(cabd);
        }
    }
};

CabinetSet::CabinetSet() : impl_(std::make_unique<Impl>()) {
    impl_->cabd = mspack_create_cab_decompressor(nullptr);
}

CabinetSet::~CabinetSet() = default;

bool CabinetSet::Open(const std::filesystem::path& first, const NextCabinet& next) {
    if (!impl_->cabd) {
        lastError_ = "the cabinet reader could not start";
        return false;
    }
    std::filesystem::path path = first;
    mscabd_cabinet* last = nullptr;
    while (true) {
        if (impl_->names.size() >= kMaxCabinets) {
            lastError_ = "too many cabinets in the set";
            return false;
        }
        // The reader would wait for ever on a FIFO and read a device to
        // its end: only plain files are cabinets.
        if (std::string error; !IsPlainFile(path, error)) {
            lastError_ = error;
            return false;
        }
        // The list, unlike a vector, does not move its strings as later names are added, so the
        // pointer from c_str stays valid.
        impl_->names.push_back(path.string());
        mscabd_cabinet* cab = impl_->cabd->open(impl_->cabd, impl_->names.back().c_str());
        if (!cab) {
            lastError_ = path.string() + ": " + ErrorText(impl_->cabd->last_error(impl_->cabd));
            return false;
        }
        files_.push_back(path);
        if (last && impl_->cabd->append(impl_->cabd, last, cab) != MSPACK_ERR_OK) {
            lastError_ = path.string() + " does not continue " +
                         files_[files_.size() - 2].string() + ": " +
                         ErrorText(impl_->cabd->last_error(impl_->cabd));
            // This cabinet joined no set and is not in cabs, so the destructor would not close it;
            // its path leaves files_ for the same reason.
            impl_->cabd->close(impl_->cabd, cab);
            files_.pop_back();
            return false;
        }
        impl_->cabs.push_back(cab);
        // A cabinet without a next name ends the set; this is the one way out with success.
        if (!cab->nextname) {
            return true;
        }
        const auto found = next(cab->nextname, cab->nextinfo ? cab->nextinfo : "");
        if (!found) {
            lastError_ = std::string("the continuation ") + cab->nextname + " was not found";
            return false;
        }
        path = *found;
        last = cab;
    }
}

std::vector<CabMember> CabinetSet::Members() const {
    std::vector<CabMember> members;
    if (impl_->cabs.empty()) {
        return members;
    }
    for (const mscabd_file* file = impl_->cabs.front()->files; file; file = file->next) {
        members.push_back(CabMember{file->filename ? file->filename : "", file->length});
    }
    return members;
}

bool CabinetSet::Extract(std::size_t index, const std::filesystem::path& path) {
    if (impl_->cabs.empty()) {
        lastError_ = "no cabinet is open";
        return false;
    }
    mscabd_file* file = impl_->cabs.front()->files;
    // Stops at the end of the list, so an index past the last member leaves file null: with 3
    // members, index 3 steps three times and finds none.
    for (std::size_t i = 0; file && i < index; ++i) {
        file = file->next;
    }
    if (!file) {
        lastError_ = "no such member";
        return false;
    }
    if (impl_->cabd->extract(impl_->cabd, file, path.c_str()) != MSPACK_ERR_OK) {
        lastError_ =
            std::string(file->filename) + ": " + ErrorText(impl_->cabd->last_error(impl_->cabd));
        return false;
    }
    return true;
}

} // namespace voltaria::setup
