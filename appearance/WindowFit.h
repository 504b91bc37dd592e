#pragma once

#include <QList>

class QComboBox;
class QScrollArea;
class QWidget;

// Grows a window whose form sits in a scroll area until the form shows whole
// with the fonts in use, at most to the screen's work area; a window that is
// already large enough keeps its size.
void growToScrollContents(QWidget& cWindow, const QScrollArea& cArea);

// The width at which a scroll area, and every scroll area inside it, shows
// its form without scrolling sideways; it may still scroll downwards.
int widthToShow(const QScrollArea& cArea);

// The width at which a combo box that is not editable shows each of its
// entries whole when closed.
int widthToShowEntries(const QComboBox& cBox);

// Gives each box the width to show its entries, and the page holding them the
// width its layout then needs, at least iPageMinWidth; where the page is
// hosted narrower, it scrolls.
void widenToEntries(const QList<QComboBox*>& lstBoxes, QWidget& cPage, int iPageMinWidth);

// For a form without layout: widens each control to what its text needs,
// moves the controls right of it on its row along by as much, and widens the
// form to keep its right margin.
void widenToTexts(QWidget& cForm);

// Grows a window to the minimum its layout needs with the fonts in use; a
// fixed size grows with it and stays fixed.
void growToLayout(QWidget& cWindow);
