/* The giflib side of the codec benchmark: the same GIF rows decoded and encoded
 * by Debian's giflib, timed inside the process from opening the file to closing
 * it, into memory already filled once (as on the plug-in's side). Prints
 * "sample <row> peer <ms>".
 *
 *   bench_giflib <folder of the inputs> <work folder>
 */
#include <gif_lib.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>

static double now_ms(void) {
  struct timespec t;
  clock_gettime(CLOCK_MONOTONIC, &t);
  return t.tv_sec * 1000.0 + t.tv_nsec / 1e6;
}

static void fail(const char* what, int error) {
  fprintf(stderr, "bench_giflib: %s: %s\n", what, GifErrorString(error));
  exit(1);
}

struct picture {
  int width, height;
  GifPixelType* pixels;
  ColorMapObject* map;
};

/* Open, every row of the first image into one block, close: as a host reads.
 * The block is given (its pages in memory) when `out->pixels` is set. */
static double decode(const char* path, struct picture* out) {
  int error = 0;
  double start = now_ms();
  GifFileType* gif = DGifOpenFileName(path, &error);
  if (!gif) fail(path, error);
  GifRecordType record;
  for (;;) {
    if (DGifGetRecordType(gif, &record) == GIF_ERROR) fail(path, gif->Error);
    if (record == IMAGE_DESC_RECORD_TYPE) break;
    if (record == EXTENSION_RECORD_TYPE) {
      int code;
      GifByteType* block;
      if (DGifGetExtension(gif, &code, &block) == GIF_ERROR) fail(path, gif->Error);
      while (block)
        if (DGifGetExtensionNext(gif, &block) == GIF_ERROR) fail(path, gif->Error);
    } else {
      fail(path, D_GIF_ERR_WRONG_RECORD);
    }
  }
  if (DGifGetImageDesc(gif) == GIF_ERROR) fail(path, gif->Error);
  int width = gif->Image.Width, height = gif->Image.Height;
  GifPixelType* pixels = out->pixels ? out->pixels : calloc((size_t)width * height, 1);
  for (int y = 0; y < height; ++y)
    if (DGifGetLine(gif, pixels + (size_t)y * width, width) == GIF_ERROR) fail(path, gif->Error);
  ColorMapObject* source = gif->Image.ColorMap ? gif->Image.ColorMap : gif->SColorMap;
  ColorMapObject* map = GifMakeMapObject(source->ColorCount, source->Colors);
  if (DGifCloseFile(gif, &error) == GIF_ERROR) fail(path, error);
  double ms = now_ms() - start;
  out->width = width;
  out->height = height;
  out->pixels = pixels;
  out->map = map;
  return ms;
}

static double encode(const char* path, const struct picture* in) {
  int error = 0;
  double start = now_ms();
  GifFileType* gif = EGifOpenFileName(path, false, &error);
  if (!gif) fail(path, error);
  EGifSetGifVersion(gif, true);
  if (EGifPutScreenDesc(gif, in->width, in->height, 8, 0, in->map) == GIF_ERROR ||
      EGifPutImageDesc(gif, 0, 0, in->width, in->height, false, NULL) == GIF_ERROR)
    fail(path, gif->Error);
  for (int y = 0; y < in->height; ++y)
    if (EGifPutLine(gif, in->pixels + (size_t)y * in->width, in->width) == GIF_ERROR) fail(path, gif->Error);
  if (EGifCloseFile(gif, &error) == GIF_ERROR) fail(path, error);
  return now_ms() - start;
}

int main(int argc, char** argv) {
  if (argc != 3) {
    fprintf(stderr, "usage: bench_giflib <input folder> <work folder>\n");
    return 1;
  }
  const char* names[] = {"photo", "noise"};
  for (int i = 0; i < 2; ++i) {
    char in[4096], out[4096];
    snprintf(in, sizeof in, "%s/%s.gif", argv[1], names[i]);
    snprintf(out, sizeof out, "%s/%s_peer.gif", argv[2], names[i]);
    /* A first decode sizes and fills the block; the second is timed. */
    struct picture picture = {0};
    decode(in, &picture);
    GifFreeMapObject(picture.map);
    printf("sample gif-decode-%s peer %.3f\n", names[i], decode(in, &picture));
    printf("sample gif-encode-%s peer %.3f\n", names[i], encode(out, &picture));
    free(picture.pixels);
    GifFreeMapObject(picture.map);
  }
  return 0;
}
