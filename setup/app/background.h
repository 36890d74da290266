// The window behind the wizard: the whole screen, titled "Voltaria", painted
// with the same dark-to-light cyan gradient as the simulator's start.
#pragma once

#include <QWidget>

namespace voltaria::setup {

class BackgroundWindow : public QWidget {
public:
    BackgroundWindow();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace voltaria::setup
