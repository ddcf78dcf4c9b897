#pragma once
// Marks a text for the catalogues where it is kept (a constant) and translated later,
// where it is used (language/translation.h).
#define N_(text) text
