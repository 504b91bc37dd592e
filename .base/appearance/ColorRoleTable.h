#pragma once

#include "CColorRepository.h"

#include <QRgb>
#include <QString>

// One row of the colour-role table: the role's name in the colour files, its
// contrast weight, its colour in each preset and its hard-copy colour.
struct ColorRole
{
    const char* pszName;
    double dWeight; // -1 backgrounds, 1 foregrounds, 0.5 traces
    QRgb aPreset[CColorRepository::SetUser];
    QRgb iPrint; // s_iPrintIsScreen: the hard copy keeps the screen colour
};

constexpr QRgb s_iPrintIsScreen = 0xffffffffu;

// Indexed by CColorRepository::ColorId.
extern const ColorRole s_aColorRoles[CColorRepository::s_iColorCount];

// The role's name in the colour files, made once.
const QString& colorRoleKey(int iId);
