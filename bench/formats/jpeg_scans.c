/* Writes a valid progressive JPEG of WIDTH x HEIGHT pixels with COUNT scans (1 to 2090):
 * the first COUNT scans of a progression that sends every bit on its own, the DC
 * coefficients from bit 10 down, then each AC coefficient of each component from bit
 * 10 down, one scan a bit (11 + 3 x 63 x 11 = 2090). Any prefix of it is a valid
 * progression, so libjpeg decodes every such file without a warning.
 *
 *   jpeg_scans WIDTH HEIGHT COUNT OUT.jpg
 */
#include <stdio.h>
#include <stdlib.h>

#include <jpeglib.h>

int main(int argc, char **argv) {
  if (argc != 5) {
    fprintf(stderr, "usage: jpeg_scans WIDTH HEIGHT COUNT OUT.jpg\n");
    return 2;
  }
  const int width = atoi(argv[1]), height = atoi(argv[2]), count = atoi(argv[3]);
  static jpeg_scan_info scans[2090];
  int n = 0;
  scans[n++] = (jpeg_scan_info){3, {0, 1, 2, 0}, 0, 0, 0, 10};
  for (int bit = 9; bit >= 0; --bit) scans[n++] = (jpeg_scan_info){3, {0, 1, 2, 0}, 0, 0, bit + 1, bit};
  for (int c = 0; c < 3; ++c) {
    for (int k = 1; k < 64; ++k) {
      scans[n++] = (jpeg_scan_info){1, {c, 0, 0, 0}, k, k, 0, 10};
      for (int bit = 9; bit >= 0; --bit) scans[n++] = (jpeg_scan_info){1, {c, 0, 0, 0}, k, k, bit + 1, bit};
    }
  }
  if (width < 1 || height < 1 || count < 1 || count > n) {
    fprintf(stderr, "jpeg_scans: COUNT is 1 to %d\n", n);
    return 2;
  }
  FILE *out = fopen(argv[4], "wb");
  if (out == NULL) return 1;
  struct jpeg_compress_struct c;
  struct jpeg_error_mgr err;
  c.err = jpeg_std_error(&err);
  jpeg_create_compress(&c);
  jpeg_stdio_dest(&c, out);
  c.image_width = (JDIMENSION)width;
  c.image_height = (JDIMENSION)height;
  c.input_components = 3;
  c.in_color_space = JCS_RGB;
  jpeg_set_defaults(&c);
  jpeg_set_quality(&c, 90, TRUE);
  c.scan_info = scans;
  c.num_scans = count;
  jpeg_start_compress(&c, TRUE);
  JSAMPLE *row = malloc((size_t)width * 3);
  /* A busy picture, so that every scan has data to carry. */
  while (c.next_scanline < c.image_height) {
    const int y = (int)c.next_scanline;
    for (int x = 0; x < width; ++x) {
      row[3 * x] = (JSAMPLE)((x * 7 + y * 3) & 255);
      row[3 * x + 1] = (JSAMPLE)((x ^ y) & 255);
      row[3 * x + 2] = (JSAMPLE)((y * 5) & 255);
    }
    jpeg_write_scanlines(&c, &row, 1);
  }
  jpeg_finish_compress(&c);
  jpeg_destroy_compress(&c);
  free(row);
  return fclose(out) == 0 ? 0 : 1;
}
