// The outlines of the 16 predefined shapes and the drawers that turn and paint
// them with the pen and brush the caller has selected. Every builder and drawer
// first normalises the rectangle it is given, in place.
#pragma once

#include <windows.h>

enum ShapeKind : int {
  kShapeRectangle = 0, kShapeRoundRect, kShapeEllipse, kShapeArc, kShapeTriangle, kShapeTrapezoid,
  kShapeParallelogram, kShapeDiamond, kShapeHexagon, kShapeOctagon, kShapeCross, kShapeCube,
  kShapePentagon, kShapeArrow, kShapeBalloon, kShapeStar, kShapeKindCount
};

// What the adjusting handle and mirroring change.
struct ShapeParams {
  SIZE corner;       // the corner ellipse of round rectangles and balloons
  float ratio;       // the proportion the adjusting handle sets
  int orientation;   // bit 0 mirrored horizontally, bit 1 flipped vertically
};

// Enough room for the longest outline (the balloon).
constexpr int kMaxShapePoints = 375;

void NormalizeRectInPlace(RECT* pRect);

int GetRectShapePoints(const RECT& r, POINT* pOut);
int GetRoundRectPoints(const RECT& r, SIZE corner, POINT* pOut);
int GetArcShapePoints(const RECT& r, int orientation, POINT* pOut);
int GetTriangleShapePoints(const RECT& r, float ratio, POINT* pOut);
int GetTrapezoidShapePoints(const RECT& r, float ratio, POINT* pOut);
int GetParallelogramPoints(const RECT& r, float ratio, int orientation, POINT* pOut);
int GetDiamondShapePoints(const RECT& r, POINT* pOut);
int GetHexagonPoints(const RECT& r, POINT* pOut);
int GetOctagonPoints(const RECT& r, float ratio, POINT* pOut);
int GetCrossPoints(const RECT& r, float ratio, POINT* pOut);
// Six silhouette points, then the inner corner as the seventh.
int GetCubePoints(const RECT& r, float ratio, int orientation, POINT* pOut);
int GetPentagonPoints(const RECT& r, float ratio, POINT* pOut);
int GetArrowPoints(const RECT& r, float ratio, POINT* pOut);
int GetBalloonPoints(const RECT& r, SIZE corner, float ratio, int orientation, POINT* pOut);
int GetStarPoints(const RECT& r, POINT* pOut);
// The unturned outline of any kind (the ellipse as its 361 points); 0 for an
// unknown kind. The rectangle is normalised in place.
int GetShapePoints(int nKind, RECT* pRect, const ShapeParams& params, POINT* pOut);

// The drawers. pCentre may be NULL (no turn).
void DrawRectShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle);
void DrawRoundRectShape(HDC hDC, RECT* pRect, SIZE corner, const POINT* pCentre, int nAngle);
void DrawEllipseShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle);
void DrawArcShape(HDC hDC, RECT* pRect, int orientation, const POINT* pCentre, int nAngle);
void DrawTriangleShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle);
void DrawTrapezoidShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle);
void DrawParallelogramShape(HDC hDC, RECT* pRect, float ratio, int orientation, const POINT* pCentre, int nAngle);
void DrawDiamondShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle);
void DrawHexagonShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle);
void DrawOctagonShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle);
void DrawCrossShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle);
void DrawCubeShape(HDC hDC, RECT* pRect, float ratio, int orientation, const POINT* pCentre, int nAngle);
void DrawPentagonShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle);
void DrawArrowShape(HDC hDC, RECT* pRect, float ratio, const POINT* pCentre, int nAngle);
void DrawBalloonShape(HDC hDC, RECT* pRect, SIZE corner, float ratio, int orientation, const POINT* pCentre,
                      int nAngle);
void DrawStarShape(HDC hDC, RECT* pRect, const POINT* pCentre, int nAngle);
// The drawer of the kind with its parameters; an unknown kind draws nothing.
void DrawShape(HDC hDC, int nKind, RECT* pRect, const ShapeParams& params, const POINT* pCentre, int nAngle);
