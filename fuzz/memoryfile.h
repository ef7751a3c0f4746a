#ifndef MEMORYFILE_H
#define MEMORYFILE_H

#include <sys/mman.h>
#include <unistd.h>

#include <cstddef>
#include <cstdint>

// An anonymous in-memory file holding the fuzz input, so the devices read a
// real descriptor without touching the disk.
class MemoryFile
{
public:
    MemoryFile(const uint8_t *data, size_t size)
        : m_fd(memfd_create("fuzz", 0))
    {
        size_t done = 0;
        while (m_fd >= 0 && done < size) {
            const ssize_t n = ::write(m_fd, data + done, size - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        rewind();
    }
    ~MemoryFile()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    MemoryFile(const MemoryFile &) = delete;
    MemoryFile &operator=(const MemoryFile &) = delete;

    int fd() const { return m_fd; }
    void rewind() const
    {
        if (m_fd >= 0)
            ::lseek(m_fd, 0, SEEK_SET);
    }

private:
    int m_fd;
};

#endif // MEMORYFILE_H
