// Thumbnail index. Not built yet.
#include "glenvo.h"

void LoadThumbIndex(const char*) {}
void SaveThumbIndex() {}
