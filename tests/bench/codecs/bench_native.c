/* The native side of the JPEG and TIFF rows: the same files decoded and encoded
 * by Debian's libjpeg-turbo and libtiff, timed inside the process from opening
 * the file to closing it, into and from 24-bit rows in memory already filled
 * once (as on the plug-in's side). Prints "sample <row> peer2 <ms>".
 *
 *   bench_native <folder of the inputs> <work folder>
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
/* jpeglib.h needs size_t and FILE declared before it. */
#include <jpeglib.h>
#include <tiffio.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void fail(const char* what) {
  fprintf(stderr, "bench_native: %s\n", what);
  exit(1);
}

struct picture {
  int width, height;
  unsigned char* rows; /* top row first, 3 bytes a pixel, no padding */
};

/* Sizes the block on the first call and keeps it, so that the timed calls
 * write into memory the process has already touched. */
static unsigned char* block_for(struct picture* p, int width, int height) {
  if (!p->rows) {
    p->rows = malloc((size_t)width * height * 3);
    if (!p->rows) fail("no memory");
    memset(p->rows, 1, (size_t)width * height * 3);
  }
  p->width = width;
  p->height = height;
  return p->rows;
}

static double jpeg_decode(const char* path, struct picture* out) {
  double start = now_ms();
  FILE* file = fopen(path, "rb");
  if (!file) fail(path);
  struct jpeg_decompress_struct info;
  struct jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_decompress(&info);
  jpeg_stdio_src(&info, file);
  jpeg_read_header(&info, TRUE);
  info.out_color_space = JCS_EXT_BGR;
  jpeg_start_decompress(&info);
  unsigned char* rows = block_for(out, info.output_width, info.output_height);
  while (info.output_scanline < info.output_height) {
    JSAMPROW row = rows + (size_t)info.output_scanline * info.output_width * 3;
    jpeg_read_scanlines(&info, &row, 1);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  fclose(file);
  return now_ms() - start;
}

/* Quality 75 with 2x2 chroma subsampling: libjpeg's defaults, and what the
 * JPEG plug-in writes. */
static double jpeg_encode(const char* path, const struct picture* in) {
  double start = now_ms();
  FILE* file = fopen(path, "wb");
  if (!file) fail(path);
  struct jpeg_compress_struct info;
  struct jpeg_error_mgr errors;
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = in->width;
  info.image_height = in->height;
  info.input_components = 3;
  info.in_color_space = JCS_EXT_BGR;
  jpeg_set_defaults(&info);
  jpeg_set_quality(&info, 75, TRUE);
  jpeg_start_compress(&info, TRUE);
  while (info.next_scanline < info.image_height) {
    JSAMPROW row = in->rows + (size_t)info.next_scanline * in->width * 3;
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  fclose(file);
  return now_ms() - start;
}

static double tiff_decode(const char* path, struct picture* out) {
  double start = now_ms();
  TIFF* tiff = TIFFOpen(path, "r");
  if (!tiff) fail(path);
  uint32_t width = 0, height = 0;
  TIFFGetField(tiff, TIFFTAG_IMAGEWIDTH, &width);
  TIFFGetField(tiff, TIFFTAG_IMAGELENGTH, &height);
  unsigned char* rows = block_for(out, (int)width, (int)height);
  tsize_t strip_size = TIFFStripSize(tiff);
  tstrip_t strips = TIFFNumberOfStrips(tiff);
  size_t at = 0, total = (size_t)width * height * 3;
  for (tstrip_t s = 0; s < strips && at < total; ++s) {
    tsize_t got = TIFFReadEncodedStrip(tiff, s, rows + at, strip_size <= (tsize_t)(total - at) ? strip_size : (tsize_t)(total - at));
    if (got < 0) fail(path);
    at += (size_t)got;
  }
  TIFFClose(tiff);
  return now_ms() - start;
}

static double tiff_encode(const char* path, const struct picture* in) {
  double start = now_ms();
  TIFF* tiff = TIFFOpen(path, "w");
  if (!tiff) fail(path);
  TIFFSetField(tiff, TIFFTAG_IMAGEWIDTH, (uint32_t)in->width);
  TIFFSetField(tiff, TIFFTAG_IMAGELENGTH, (uint32_t)in->height);
  TIFFSetField(tiff, TIFFTAG_BITSPERSAMPLE, 8);
  TIFFSetField(tiff, TIFFTAG_SAMPLESPERPIXEL, 3);
  TIFFSetField(tiff, TIFFTAG_PHOTOMETRIC, PHOTOMETRIC_RGB);
  TIFFSetField(tiff, TIFFTAG_PLANARCONFIG, PLANARCONFIG_CONTIG);
  TIFFSetField(tiff, TIFFTAG_COMPRESSION, COMPRESSION_NONE);
  TIFFSetField(tiff, TIFFTAG_ROWSPERSTRIP, TIFFDefaultStripSize(tiff, 0));
  for (int y = 0; y < in->height; ++y)
    if (TIFFWriteScanline(tiff, in->rows + (size_t)y * in->width * 3, (uint32_t)y, 0) < 0) fail(path);
  TIFFClose(tiff);
  return now_ms() - start;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bench_native <input folder> <work folder>\n");
    return 1;
  }
  char in[4096], out[4096];
  struct picture picture = {0};
  snprintf(in, sizeof in, "%s/photo.jpg", argv[1]);
  jpeg_decode(in, &picture);
  printf("sample jpeg-decode peer2 %.3f\n", jpeg_decode(in, &picture));
  snprintf(out, sizeof out, "%s/photo_native.jpg", argv[2]);
  printf("sample jpeg-encode peer2 %.3f\n", jpeg_encode(out, &picture));

  const char* tiffs[][2] = {{"photo.tif", "tiff-decode"}, {"photo_lzw.tif", "tiff-decode-lzw"}};
  for (int i = 0; i < 2; ++i) {
    snprintf(in, sizeof in, "%s/%s", argv[1], tiffs[i][0]);
    tiff_decode(in, &picture);
    printf("sample %s peer2 %.3f\n", tiffs[i][1], tiff_decode(in, &picture));
  }
  snprintf(out, sizeof out, "%s/photo_native.tif", argv[2]);
  printf("sample tiff-encode peer2 %.3f\n", tiff_encode(out, &picture));
  free(picture.rows);
  return 0;
}
