/* Counts the allocations of a program: preloaded (LD_PRELOAD), it counts every malloc, calloc,
 * realloc and aligned allocation, and on SIGUSR2 writes the count so far, one line, to the file
 * named by ZX_ALLOC_LOG. bench/cost.sh reads it before and after a stretch of play. */
#define _GNU_SOURCE
#include <fcntl.h>
#include <signal.h>
#include <stddef.h>
#include <stdlib.h>
#include <unistd.h>

extern void* __libc_malloc(size_t);
extern void* __libc_calloc(size_t, size_t);
extern void* __libc_realloc(void*, size_t);
extern void* __libc_memalign(size_t, size_t);

static volatile unsigned long count;

void* malloc(size_t n) {
  __atomic_add_fetch(&count, 1, __ATOMIC_RELAXED);
  return __libc_malloc(n);
}
void* calloc(size_t a, size_t b) {
  __atomic_add_fetch(&count, 1, __ATOMIC_RELAXED);
  return __libc_calloc(a, b);
}
void* realloc(void* p, size_t n) {
  __atomic_add_fetch(&count, 1, __ATOMIC_RELAXED);
  return __libc_realloc(p, n);
}
void* memalign(size_t a, size_t n) {
  __atomic_add_fetch(&count, 1, __ATOMIC_RELAXED);
  return __libc_memalign(a, n);
}
void* aligned_alloc(size_t a, size_t n) { return memalign(a, n); }
int posix_memalign(void** p, size_t a, size_t n) {
  *p = memalign(a, n);
  return *p ? 0 : 12;
}

static void report(int sig) {
  (void)sig;
  const char* path = getenv("ZX_ALLOC_LOG");
  if (!path) return;
  char text[32];
  int i = sizeof text;
  text[--i] = '\n';
  unsigned long v = count;
  do text[--i] = (char)('0' + v % 10);
  while ((v /= 10) && i > 0);
  const int fd = open(path, O_WRONLY | O_CREAT | O_APPEND, 0644);
  if (fd < 0) return;
  ssize_t w = write(fd, text + i, sizeof text - (size_t)i);
  (void)w;
  close(fd);
}

__attribute__((constructor)) static void start(void) {
  struct sigaction sa = {0};
  sa.sa_handler = report;
  sa.sa_flags = SA_RESTART;
  sigaction(SIGUSR2, &sa, NULL);
}
