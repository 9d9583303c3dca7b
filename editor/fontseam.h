// Where the main frame gets its font family list: built when the frame is
// created, freed when it is destroyed.
#pragma once

class CFontList;

CFontList* NewFontList();
void DeleteFontList(CFontList* pList);
