#pragma once

// A block of bytes for whole files: not zeroed when made (the file's bytes
// are written into it at once), and big blocks come straight from the
// system on huge pages where it offers them, so a large file costs a few
// page faults rather than one per 4 KiB.

#include <cstddef>
#include <string_view>

namespace quillet::files {

class ByteBuffer
{
public:
    ByteBuffer() = default;
    // Makes a buffer of size bytes whose contents are undefined. Throws
    // std::bad_alloc when the memory cannot be had.
    explicit ByteBuffer(size_t size);
    ~ByteBuffer();
    ByteBuffer(ByteBuffer &&other) noexcept;
    ByteBuffer &operator=(ByteBuffer &&other) noexcept;
    ByteBuffer(const ByteBuffer &) = delete;
    ByteBuffer &operator=(const ByteBuffer &) = delete;

    char *data() { return m_data; }
    const char *data() const { return m_data; }
    size_t size() const { return m_size; }
    std::string_view view() const { return {m_data, m_size}; }

    // Returns whether p points into the buffer.
    bool contains(const char *p) const { return m_data && p >= m_data && p < m_data + m_size; }

    // Makes the buffer size bytes long, keeping the first bytes; a bigger
    // size moves them to a new block. Throws std::bad_alloc.
    void resize(size_t size);

private:
    void release();

    char *m_data = nullptr;
    size_t m_size = 0;
    size_t m_capacity = 0;
    void *m_map = nullptr; // the mapping of a big block, or nullptr
    size_t m_mapSize = 0;
};

} // namespace quillet::files
