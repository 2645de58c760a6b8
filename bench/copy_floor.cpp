// copy_floor IN OUT
//
// Copies IN to OUT ("-" for standard output) as fast as two threads can
// through user space: one reads 1 MiB blocks into a ring of four, the other
// writes them. A pipe on standard output is enlarged to 1 MiB first, as the
// programs enlarge theirs. It is the floor a program that reads, works and
// writes on two or more cores is measured against: what moving the bytes
// costs with no work on them.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <pthread.h>
#include <sys/types.h>
#include <unistd.h>

namespace {

constexpr std::size_t kBlock = 1 << 20;
constexpr std::size_t kRing = 4;

struct Ring {
    pthread_mutex_t lock = PTHREAD_MUTEX_INITIALIZER;
    pthread_cond_t changed = PTHREAD_COND_INITIALIZER;
    std::size_t read = 0, written = 0;  // blocks filled, blocks written
    std::size_t length[kRing] = {};     // 0: the input ended there
    int in = -1, out = -1;
    char* blocks = nullptr;
};

[[noreturn]] void die(const char* what)
{
    std::fprintf(stderr, "copy_floor: %s: %s\n", what, std::strerror(errno));
    std::exit(2);
}

extern "C" void* write_blocks(void* arg)
{
    Ring& r = *static_cast<Ring*>(arg);
    for (std::size_t k = 0;; ++k) {
        pthread_mutex_lock(&r.lock);
        while (r.read == k)
            pthread_cond_wait(&r.changed, &r.lock);
        const std::size_t n = r.length[k % kRing];
        pthread_mutex_unlock(&r.lock);
        if (n == 0)
            return nullptr;
        const char* p = r.blocks + (k % kRing) * kBlock;
        for (std::size_t done = 0; done < n;) {
            const ssize_t w = write(r.out, p + done, n - done);
            if (w < 0 && errno != EINTR)
                die("write");
            done += w > 0 ? static_cast<std::size_t>(w) : 0;
        }
        pthread_mutex_lock(&r.lock);
        r.written = k + 1;
        pthread_cond_broadcast(&r.changed);
        pthread_mutex_unlock(&r.lock);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc != 3) {
        std::fprintf(stderr, "usage: copy_floor IN OUT\n");
        return 2;
    }
    static Ring r;
    r.in = open(argv[1], O_RDONLY);
    if (r.in < 0)
        die(argv[1]);
    r.out = std::strcmp(argv[2], "-") == 0 ? 1 : open(argv[2], O_WRONLY | O_CREAT | O_TRUNC, 0666);
    if (r.out < 0)
        die(argv[2]);
    (void)fcntl(r.out, F_SETPIPE_SZ, 1 << 20);  // fails on anything but a pipe
    r.blocks = static_cast<char*>(std::malloc(kRing * kBlock));
    if (r.blocks == nullptr)
        die("malloc");
    pthread_t writer;
    if (pthread_create(&writer, nullptr, write_blocks, &r) != 0)
        die("pthread_create");
    for (std::size_t k = 0;; ++k) {
        pthread_mutex_lock(&r.lock);
        while (k - r.written == kRing)
            pthread_cond_wait(&r.changed, &r.lock);
        pthread_mutex_unlock(&r.lock);
        char* p = r.blocks + (k % kRing) * kBlock;
        std::size_t n = 0;
        while (n < kBlock) {
            const ssize_t got = read(r.in, p + n, kBlock - n);
            if (got < 0 && errno == EINTR)
                continue;
            if (got < 0)
                die("read");
            if (got == 0)
                break;
            n += static_cast<std::size_t>(got);
        }
        pthread_mutex_lock(&r.lock);
        r.length[k % kRing] = n;
        r.read = k + 1;
        pthread_cond_broadcast(&r.changed);
        pthread_mutex_unlock(&r.lock);
        if (n == 0)
            break;
    }
    pthread_join(writer, nullptr);
    return close(r.out) == 0 ? 0 : 2;
}
