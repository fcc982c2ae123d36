#include "kpl/kpl.h"
#include "kpl/kpl_file.h"
#include "kpl/part_scan.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace kpl;

namespace {

std::atomic<kplErrorHandler> theHandler{nullptr};

// The cast relies on the tag being the first member of T. The tag is read through the handle, so h
// must be null or point at a live object.
template <typename T>
T* as(kplHandle h, Tag tag) {
    return (h && h->tag == tag) ? reinterpret_cast<T*>(h) : nullptr;
}

kplHandle handle(void* object) {
    return reinterpret_cast<kplHandle>(object);
}

View* takeView(kplHandle h) {
    return as<View>(h, tagView);
}

// The text of a file while it is read: the file's own pages when nobody can change the file
// meanwhile, else a copy mapped by itself, so that its pages go back to the system as soon as the
// reading is done, however the allocator would have kept them.
class TextBuffer {
public:
    TextBuffer() = default;
    TextBuffer(const TextBuffer&) = delete;
    TextBuffer& operator=(const TextBuffer&) = delete;
    ~TextBuffer() {
        if (m_data) {
            ::munmap(m_data, m_size);
        }
        if (m_leased >= 0) {
            ::fcntl(m_leased, F_SETLEASE, F_UNLCK);
            ::close(m_leased);
        }
    }
    bool allocate(size_t size) {
        m_size = size ? size : 1;
        void* data =
            ::mmap(nullptr, m_size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (data != MAP_FAILED) {
            // The whole buffer is written at once: large pages make that far fewer faults.
            ::madvise(data, m_size, MADV_HUGEPAGE);
        }
        m_data = data == MAP_FAILED ? nullptr : static_cast<char*>(data);
        return m_data != nullptr;
    }
    // Maps the size bytes of the regular file open read-only at fd, saving the copy and the
    // clearing of fresh pages for it; on success the buffer owns fd. A mapped file that shrinks
    // or fails while it is read would kill the process at the next page, so the mapping is
    // only taken under a read lease: whoever opens the file to write or truncates it then waits
    // until this buffer is gone. Where no lease is to be had (the file is open for writing, not
    // ours, or its file system has none) or a page cannot be read, the caller copies the file.
    bool mapFile(int fd, size_t size) {
        if (size == 0) {
            return false;
        }
        // The break of the lease is signalled; SIGURG is ignored unless someone asked for it,
        // where the default SIGIO would end the process.
        if (::fcntl(fd, F_SETSIG, SIGURG) != 0 || ::fcntl(fd, F_SETLEASE, F_RDLCK) != 0) {
            return false;
        }
        struct stat st {};
        void* data = MAP_FAILED;
        // The file may have changed between the caller's look and the lease.
        if (::fstat(fd, &st) == 0 && static_cast<unsigned long long>(st.st_size) == size) {
            data = ::mmap(nullptr, size, PROT_READ, MAP_PRIVATE, fd, 0);
        }
        // Every page comes in now, so that one the disk cannot give fails here rather than as a
        // fault in the middle of the reading.
        if (data != MAP_FAILED && ::madvise(data, size, MADV_POPULATE_READ) != 0) {
            ::munmap(data, size);
            data = MAP_FAILED;
        }
        if (data == MAP_FAILED) {
            ::fcntl(fd, F_SETLEASE, F_UNLCK);
            return false;
        }
        m_data = static_cast<char*>(data);
        m_size = size;
        m_leased = fd;
        return true;
    }
    char* data() const { return m_data; }

private:
    char* m_data = nullptr;
    size_t m_size = 0;
    int m_leased = -1; // the file mapped under a read lease
};

// Reads the whole regular file at path, or maps it (see TextBuffer::mapFile).
bool readWhole(const char* path, TextBuffer& text, size_t& size, std::string& error) {
    const std::string name(path);
    // O_NONBLOCK keeps a FIFO from blocking the open; such a file is refused right after.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = "Cannot open file " + name + ": " + std::strerror(errno);
        return false;
    }
    struct stat st {};
    if (::fstat(fd, &st) != 0) {
        error = "Cannot read file " + name + ": " + std::strerror(errno);
        ::close(fd);
        return false;
    }
    if (S_ISDIR(st.st_mode)) {
        error = name + " is a directory, not a part table file";
        ::close(fd);
        return false;
    }
    if (!S_ISREG(st.st_mode)) {
        error = name + " is not a regular file";
        ::close(fd);
        return false;
    }
    if (static_cast<unsigned long long>(st.st_size) >= kMaxTextSize) {
        error = "File " + name + " is too large to be a part table (" + std::to_string(st.st_size) +
                " bytes)";
        ::close(fd);
        return false;
    }
    const size_t want = static_cast<size_t>(st.st_size);
    if (text.mapFile(fd, want)) {
        size = want;
        return true;
    }
    if (!text.allocate(want)) {
        error = "Not enough memory to read file " + name;
        ::close(fd);
        return false;
    }
    size = 0;
    while (size < want) {
        const ssize_t n = ::read(fd, text.data() + size, want - size);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n < 0) {
            error = "Cannot read file " + name + ": " + std::strerror(errno);
            ::close(fd);
            return false;
        }
        if (n == 0) {
            break; // the file shrank while it was read
        }
        size += static_cast<size_t>(n);
    }
    ::close(fd);
    return true;
}

// Takes ownership of view either way: it is deleted when the load failed and otherwise lives as
// long as the file. A null view is fine in both cases.
kplHandle attach(std::unique_ptr<File> file, View* view) {
    if (!file) {
        delete view;
        return nullptr;
    }
    file->view.reset(view);
    return handle(file.release());
}

// Sets up a walk over count elements of stride bytes, reusing a stopped generator when there is
// one. The file owns generators through unique_ptr, so their addresses hold while the list grows.
// Three rows of 40 bytes give end = first + 120; a count of 0 gives next == end, so the first step
// already returns null.
Generator* startGen(File* file, Tag tag, const void* first, size_t count, size_t stride) {
    Generator* gen;
    if (!file->idleGenerators.empty()) {
        gen = file->idleGenerators.back();
        file->idleGenerators.pop_back();
    } else {
        file->generators.push_back(std::make_unique<Generator>());
        gen = file->generators.back().get();
    }
    gen->obj.tag = tag;
    gen->file = file;
    gen->next = static_cast<const char*>(first);
    gen->end = gen->next + count * stride;
    gen->stride = stride;
    return gen;
}

// The element's own address is the handle, which works because parts, rows and properties begin
// with a tag. An exhausted generator keeps returning null and is not recycled until kplStopGen is
// called.
kplHandle step(kplHandle h, Tag tag) {
    Generator* gen = as<Generator>(h, tag);
    if (!gen || gen->next == gen->end) {
        return nullptr;
    }
    const char* item = gen->next;
    gen->next += gen->stride;
    return handle(const_cast<char*>(item));
}

// Properties carry one of two tags, so the single-tag check of as() does not suffice here.
const Prop* prop(kplHandle h) {
    if (h && (h->tag == tagProp || h->tag == tagOptProp)) {
        return reinterpret_cast<const Prop*>(h);
    }
    return nullptr;
}

} // namespace

extern "C" {

// Each load or scan fetches the handler once at its start, so a change made meanwhile affects only
// later ones.
int kplErrorSetHandler(kplErrorHandler handler) {
    theHandler.store(handler);
    return 0;
}

kplErrorHandler kplErrorGetHandler(void) {
    return theHandler.load();
}

kplHandle kplSetupPptView(void) {
    return handle(new View);
}

int kplSetupPptDirective(kplHandle view, int directive, void* /*scratch*/) {
    if (View* v = takeView(view)) {
        v->directive = directive;
    }
    return 0;
}

// The view is consumed on the refusal paths here and by attach. A null or wrong handle does not
// stop the load; the file then simply has no view.
kplHandle kplLoadPptFile(kplHandle view, const char* path, int /*mode*/) {
    View* v = takeView(view);
    const kplErrorHandler handler = theHandler.load();
    if (!path) {
        delete v;
        reportUnreadable("No file name given", "(none)", handler);
        return nullptr;
    }
    TextBuffer text;
    size_t size = 0;
    std::string error;
    if (!readWhole(path, text, size, error)) {
        delete v;
        reportUnreadable(error, path, handler);
        return nullptr;
    }
    // The buffer is a private anonymous mapping, so the parser may discard its pages as it goes.
    // The File keeps copies of its strings and outlives the buffer.
    return attach(parseText(text.data(), size, path, handler, true), v);
}

kplHandle kplLoadPptMemory(kplHandle view, const char* data, size_t size, const char* name) {
    View* v = takeView(view);
    const kplErrorHandler handler = theHandler.load();
    const char* shownName = name ? name : "(memory)";
    // Null data is accepted only with size 0. Such a text reaches the parser as "" and is refused
    // there as an empty file.
    if (size >= kMaxTextSize || (!data && size)) {
        delete v;
        reportUnreadable("The text is too large to be a part table", shownName, handler);
        return nullptr;
    }
    return attach(parseText(size ? data : "", size, shownName, handler), v);
}

kplHandle kplStartGenPpts(kplHandle file) {
    File* f = as<File>(file, tagFile);
    if (!f) {
        return nullptr;
    }
    return handle(startGen(f, tagGenPpts, f->parts.data(), f->parts.size(), sizeof(Part)));
}

kplHandle kplGenPpts(kplHandle generator) {
    return step(generator, tagGenPpts);
}

const char* kplPptName(kplHandle part) {
    const Part* p = as<Part>(part, tagPart);
    return p ? p->name : "";
}

// Each class is a contiguous slice of File::props, so only its start and count need working out.
// For a row with firstProp 10 in a part with 2 keys and 3 injected properties, the keys are 10 and
// 11, the injected values 12 to 14, and the added properties start at 15.
kplHandle kplStartGenProps(kplHandle partOrRow, int propClass) {
    if (const Part* p = as<Part>(partOrRow, tagPart)) {
        const Prop* props = p->file->props.data();
        switch (propClass) {
        case kplPropGlobal:
            return handle(
                startGen(p->file, tagGenProps, props + p->firstGlobal, p->nGlobal, sizeof(Prop)));
        case kplPropKey:
            return handle(
                startGen(p->file, tagGenProps, props + p->firstKey, p->nKey, sizeof(Prop)));
        case kplPropInjected:
            return handle(startGen(p->file, tagGenProps, props + p->firstKey + p->nKey,
                                   p->nInjected, sizeof(Prop)));
        default:
            return nullptr;
        }
    }
    if (const Row* r = as<Row>(partOrRow, tagRow)) {
        File* file = r->part->file;
        const Prop* props = file->props.data() + r->firstProp;
        // A row stores no key or injected counts of its own; they come from its part's header.
        const uint32_t nKey = r->part->nKey;
        const uint32_t nInjected = r->part->nInjected;
        switch (propClass) {
        case kplPropKey:
            return handle(startGen(file, tagGenProps, props, nKey, sizeof(Prop)));
        case kplPropInjected:
            return handle(startGen(file, tagGenProps, props + nKey, nInjected, sizeof(Prop)));
        case kplPropAdded:
            return handle(
                startGen(file, tagGenProps, props + nKey + nInjected, r->nAdded, sizeof(Prop)));
        default:
            return nullptr;
        }
    }
    return nullptr;
}

kplHandle kplGenProps(kplHandle generator) {
    return step(generator, tagGenProps);
}

const char* kplPropName(kplHandle h) {
    const Prop* p = prop(h);
    return p ? p->name() : "";
}

const char* kplPropValue(kplHandle h) {
    const Prop* p = prop(h);
    return p ? p->value : "";
}

// The optional mark sits on the header's key property. A row's value for that key is stored with
// the plain tag and gives 0.
int kplPropIsOpt(kplHandle h) {
    return (h && h->tag == tagOptProp) ? 1 : 0;
}

kplHandle kplStartGenPptParts(kplHandle part) {
    const Part* p = as<Part>(part, tagPart);
    if (!p) {
        return nullptr;
    }
    return handle(
        startGen(p->file, tagGenRows, p->file->rows.data() + p->firstRow, p->nRow, sizeof(Row)));
}

kplHandle kplGenPptParts(kplHandle generator) {
    return step(generator, tagGenRows);
}

const char* kplPptPartName(kplHandle row) {
    const Row* r = as<Row>(row, tagRow);
    return r ? r->name : "";
}

const char* kplPptPartSubtypeString(kplHandle row) {
    const Row* r = as<Row>(row, tagRow);
    return r ? r->subString : "";
}

int kplPptPartSubtypeClass(kplHandle row) {
    const Row* r = as<Row>(row, tagRow);
    return r ? r->subClass : 0;
}

// The text size limit keeps line numbers within the range of int.
int kplPptLine(kplHandle part) {
    const Part* p = as<Part>(part, tagPart);
    return p ? static_cast<int>(p->line) : 0;
}

int kplPptHeaderLine(kplHandle part) {
    const Part* p = as<Part>(part, tagPart);
    return p ? static_cast<int>(p->headerLine) : 0;
}

int kplPptPartLine(kplHandle row) {
    const Row* r = as<Row>(row, tagRow);
    if (!r) {
        return 0;
    }
    const File& file = *r->part->file;
    // Lines are kept in an array parallel to rows, so the row's position in its array finds its
    // line: the third row of the file gives index 2.
    const auto i = static_cast<size_t>(r - file.rows.data());
    return i < file.rowLines.size() ? static_cast<int>(file.rowLines[i]) : 0;
}

// The changed tag makes step refuse the generator and keeps a repeated stop from listing it as
// idle twice, which would hand one object to two walks. startGen may later give out the same
// address for a new walk.
int kplStopGen(kplHandle generator) {
    if (!generator) {
        return 0;
    }
    const uint32_t tag = generator->tag;
    if (tag == tagGenPpts || tag == tagGenRows || tag == tagGenProps) {
        Generator* gen = reinterpret_cast<Generator*>(generator);
        gen->obj.tag = tagGenStopped;
        gen->file->idleGenerators.push_back(gen);
    }
    return 0;
}

// Deleting a file also frees its view and generators, so a view that a load has taken over must
// not be passed here.
int kplDeleteObj(kplHandle obj, int /*flags*/) {
    if (File* f = as<File>(obj, tagFile)) {
        f->obj.tag = 0;
        delete f;
    } else if (View* v = takeView(obj)) {
        v->obj.tag = 0;
        delete v;
    }
    return 0;
}

} // extern "C"

int kplScanPptFile(const char* path, kplPartSink& sink) {
    const kplErrorHandler handler = theHandler.load();
    if (!path) {
        reportUnreadable("No file name given", "(none)", handler);
        return 0;
    }
    TextBuffer text;
    size_t size = 0;
    std::string error;
    if (!readWhole(path, text, size, error)) {
        reportUnreadable(error, path, handler);
        return 0;
    }
    // The returned File holds no parts when a sink is given; it only signals success and is
    // destroyed at once. The buffer outlives the parse, so the views given to the sink hold during
    // its calls.
    return parseText(text.data(), size, path, handler, true, &sink) ? 1 : 0;
}

int kplScanPptMemory(const char* data, size_t size, const char* name, kplPartSink& sink) {
    const kplErrorHandler handler = theHandler.load();
    const char* shownName = name ? name : "(memory)";
    if (size >= kMaxTextSize || (!data && size)) {
        reportUnreadable("The text is too large to be a part table", shownName, handler);
        return 0;
    }
    // Page release stays off because the bytes belong to the caller and must remain intact.
    return parseText(size ? data : "", size, shownName, handler, false, &sink) ? 1 : 0;
}
