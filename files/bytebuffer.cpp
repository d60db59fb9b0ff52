/*
 * Holds a byte block that comes from malloc when small and from a memory mapping of its own from 4
 * MiB on. m_map records which: release gives back the mapping when it is set and calls free on
 * m_data otherwise. To grow, resize gets the new block, copies the bytes and only then releases
 * the old one, so a failed allocation leaves the buffer as it was.
 */
#include "files/bytebuffer.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <new>
#include <utility>

#ifdef _WIN32
#ifndef NOMINMAX
#define NOMINMAX
#endif
#include <windows.h>
#else
#include <sys/mman.h>
#endif

namespace quillet::files {

namespace {

// Blocks from this size on are mapped on their own, 2 MiB aligned.
constexpr size_t kMapFrom = size_t(4) << 20;
constexpr size_t kHugePage = size_t(2) << 20;

} // namespace

ByteBuffer::ByteBuffer(size_t size)
{
    resize(size);
}

ByteBuffer::~ByteBuffer()
{
    release();
}

ByteBuffer::ByteBuffer(ByteBuffer &&other) noexcept
    : m_data(std::exchange(other.m_data, nullptr))
    , m_size(std::exchange(other.m_size, 0))
    , m_capacity(std::exchange(other.m_capacity, 0))
    , m_map(std::exchange(other.m_map, nullptr))
    , m_mapSize(std::exchange(other.m_mapSize, 0))
{}

ByteBuffer &ByteBuffer::operator=(ByteBuffer &&other) noexcept
{
    // Without this test a move onto itself would free the block and end up empty.
    if (this != &other) {
        release();
        m_data = std::exchange(other.m_data, nullptr);
        m_size = std::exchange(other.m_size, 0);
        m_capacity = std::exchange(other.m_capacity, 0);
        m_map = std::exchange(other.m_map, nullptr);
        m_mapSize = std::exchange(other.m_mapSize, 0);
    }
    return *this;
}

void ByteBuffer::release()
{
    if (m_map)
#ifdef _WIN32
        ::VirtualFree(m_map, 0, MEM_RELEASE);
#else
        ::munmap(m_map, m_mapSize);
#endif
    else
        std::free(m_data);
    m_data = nullptr;
    m_map = nullptr;
    m_size = m_capacity = m_mapSize = 0;
}

void ByteBuffer::resize(size_t size)
{
    // Within the capacity nothing moves, so pointers into the buffer stay valid; growing past it
    // invalidates them. Shrinking returns no memory.
    if (size <= m_capacity) {
        m_size = size;
        return;
    }
    char *data = nullptr;
    void *map = nullptr;
    size_t mapSize = 0;
    size_t capacity = size;
    if (size >= kMapFrom) {
        // One huge page more than needed, so that an aligned start fits.
        capacity = (size + kHugePage - 1) / kHugePage * kHugePage;
        // For 5 MiB the capacity rounds up to 6 MiB and 8 MiB are mapped. Reaching an aligned
        // start skips less than 2 MiB, so the 6 MiB still fit.
        mapSize = capacity + kHugePage;
#ifdef _WIN32
        map = ::VirtualAlloc(nullptr, mapSize, MEM_RESERVE | MEM_COMMIT, PAGE_READWRITE);
        if (!map)
            throw std::bad_alloc();
#else
        map = ::mmap(nullptr, mapSize, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (map == MAP_FAILED)
            throw std::bad_alloc();
#endif
        const auto start = reinterpret_cast<uintptr_t>(map);
        data = reinterpret_cast<char *>((start + kHugePage - 1) / kHugePage * kHugePage);
#ifdef MADV_HUGEPAGE
        ::madvise(data, capacity, MADV_HUGEPAGE);
#endif
    } else {
        // malloc(0) may return null, which would be taken for a lack of memory.
        data = static_cast<char *>(std::malloc(std::max<size_t>(size, 1)));
        if (!data)
            throw std::bad_alloc();
    }
    if (m_size)
        std::memcpy(data, m_data, m_size);
    release();
    m_data = data;
    m_size = size;
    m_capacity = capacity;
    m_map = map;
    m_mapSize = mapSize;
}

} // namespace quillet::files
