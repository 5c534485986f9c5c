/* Prints, for each converted picture, its size and the sum of its data's values, each
 * weighted by its place (1 for the first), so that a swapped or misplaced value shows. */
#include <stdio.h>

#include "a.h"
#include "b.h"
#include "lvgl/lvgl.h"

LV_IMAGE_DECLARE(c);

#define WEIGHTED_SUM(array, count, sum)              \
  do {                                               \
    sum = 0;                                         \
    for (unsigned long i = 0; i < (count); ++i) {    \
      sum += (i + 1) * (unsigned long)(array)[i];    \
    }                                                \
  } while (0)

int main(void) {
  unsigned long sum;
  WEIGHTED_SUM(a, sizeof a / sizeof a[0], sum);
  printf("a %d x %d: %lu\n", a_WIDTH, a_HEIGHT, sum);
  WEIGHTED_SUM(b, sizeof b / sizeof b[0], sum);
  printf("b %d x %d: %lu\n", b_WIDTH, b_HEIGHT, sum);
  WEIGHTED_SUM(c.data, c.data_size, sum);
  printf("c %d x %d, format 0x%02X, %lu bytes: %lu\n", (int)c.header.w, (int)c.header.h, (unsigned)c.header.cf,
         (unsigned long)c.data_size, sum);

  FILE *file = fopen(BLOB, "rb");
  if (file == NULL) {
    perror(BLOB);
    return 1;
  }
  unsigned char bytes[64];
  const size_t size = fread(bytes, 1, sizeof bytes, file);
  fclose(file);
  WEIGHTED_SUM(bytes, size, sum);
  printf("b.raw %lu bytes: %lu\n", (unsigned long)size, sum);
  return 0;
}
