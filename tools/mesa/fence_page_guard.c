/* Preloaded into an OpenGL program by fence_race.sh: every calloc of the size
   of Mesa llvmpipe's fence (0x70 bytes in Mesa 22.3) gets a page of its own,
   and free makes that page inaccessible instead of handing it back. A write
   after free then faults in the thread that writes, with its stack, instead of
   damaging the heap for somebody else to trip over later. */
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stdatomic.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <sys/mman.h>
#include <unistd.h>

enum { pageSize = 4096 };
static const size_t guardedSize = 0x70;
static const size_t regionSize = (size_t) 4 << 30;

static char* region;
static atomic_size_t pagesUsed;
static void* (*realCalloc) (size_t, size_t);
static void (*realFree) (void*);
static void* (*realRealloc) (void*, size_t);

/* dlsym may itself call calloc before the real one is known. */
static char bootstrap[1 << 16];
static size_t bootstrapUsed;

static int isGuarded (const void* p)
{
    return region != NULL && (const char*) p >= region && (const char*) p < region + regionSize;
}

void* calloc (size_t count, size_t size)
{
    if (realCalloc == NULL)
    {
        void* p = bootstrap + bootstrapUsed;
        bootstrapUsed += (count * size + 15) & ~(size_t) 15;
        realCalloc = (void* (*) (size_t, size_t)) dlsym (RTLD_NEXT, "calloc");
        return p;
    }

    if (count * size == guardedSize)
    {
        if (region == NULL)
            region = mmap (NULL, regionSize, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);

        const size_t page = atomic_fetch_add (&pagesUsed, 1);
        char* p = region + page * pageSize;

        /* Fresh anonymous pages read as zero, as calloc promises. */
        if (region != MAP_FAILED && (page + 1) * pageSize <= regionSize
            && mprotect (p, pageSize, PROT_READ | PROT_WRITE) == 0)
            return p;
    }

    return realCalloc (count, size);
}

void free (void* p)
{
    if (p == NULL || ((char*) p >= bootstrap && (char*) p < bootstrap + sizeof bootstrap))
        return;

    if (isGuarded (p))
    {
        mprotect ((void*) ((uintptr_t) p & ~(uintptr_t) (pageSize - 1)), pageSize, PROT_NONE);
        return;
    }

    if (realFree == NULL)
        realFree = (void (*) (void*)) dlsym (RTLD_NEXT, "free");

    realFree (p);
}

void* realloc (void* p, size_t size)
{
    if (realRealloc == NULL)
        realRealloc = (void* (*) (void*, size_t)) dlsym (RTLD_NEXT, "realloc");

    if (p == NULL || ! isGuarded (p))
        return realRealloc (p, size);

    void* moved = realRealloc (NULL, size);

    if (moved != NULL)
        memcpy (moved, p, size < guardedSize ? size : guardedSize);

    free (p);
    return moved;
}

__attribute__ ((destructor)) static void report (void)
{
    char line[80];
    const int n = snprintf (line, sizeof line, "fence page guard: %zu allocations guarded\n",
                            (size_t) atomic_load (&pagesUsed));
    (void) ! write (2, line, (size_t) n);
}
