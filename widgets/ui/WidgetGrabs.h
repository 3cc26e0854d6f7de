#pragma once

#include <functional>

#include <QString>

class QWidget;

// Saves one shown window as <name>.png; uigrab hands in its saver.
using GrabSaver = std::function<void(QWidget* window, const QString& name)>;

// The controls of this library in their typical states, each handed to save: uigrab calls the grab
// function of every ui library in turn.
void GrabWidgets(const GrabSaver& save);
