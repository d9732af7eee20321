#pragma once

// Vector units the pixel routines may use beyond the SSE2 baseline of the program.
enum VectorLevel {
    VECTOR_SSE2 = 0,
    VECTOR_AVX2 = 1,
};

// The widest level that the processor and the system support (asked once), capped by
// SetVectorLevelLimit. Every routine gives the same pixels at every level.
int GetVectorLevel();

// Caps the level the routines use (VECTOR_SSE2 runs the fallback forms); returns the previous cap.
int SetVectorLevelLimit(int level);
