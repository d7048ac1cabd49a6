// The benchmark's floor: a bare Qt 6 window with the same seven widgets in the same places and nothing
// else. With --running it rewrites its line edit every 25 ms from a QTimer, the least a live stopwatch
// display can cost. A click on Start reads the clock in its clicked handler, as a naive Qt stopwatch
// would, so the benchmark can tell how long a click takes to reach such a handler.

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <chrono>
#include <cstring>

int main(int argc, char** argv) {
    const bool running = argc > 1 && std::strcmp(argv[1], "--running") == 0;
    int qtArgc = 1;
    QApplication application(qtArgc, argv);
    QWidget window;
    window.setWindowTitle(QStringLiteral("Floor StopWatch"));
    window.setFixedSize(180, 180);
    window.setWindowFlags(Qt::Window | Qt::WindowStaysOnTopHint);
    const struct {
        const char* caption;
        int x;
        bool visible;
    } buttons[] = {{"Start", 10, true},
                   {"Stop", 10, false},
                   {"Lap Time", 100, false},
                   {"Exit", 100, true},
                   {"Clear", 10, false}};
    volatile long long clickedAt = 0;
    for (const auto& b : buttons) {
        auto* button = new QPushButton(QString::fromLatin1(b.caption), &window);
        button->setGeometry(b.x, 53, 70, 40);
        button->setVisible(b.visible);
        if (std::strcmp(b.caption, "Start") == 0) {
            QObject::connect(button, &QPushButton::clicked, button, [&clickedAt] {
                clickedAt = std::chrono::steady_clock::now().time_since_epoch().count();
            });
        }
    }
    auto* display = new QLineEdit(QStringLiteral("00:00:00"), &window);
    display->setGeometry(10, 10, 160, 33);
    QFont font(QStringLiteral("Arial"));
    font.setPixelSize(24);
    font.setBold(true);
    display->setFont(font);
    auto* list = new QPlainTextEdit(&window);
    list->setGeometry(10, 103, 160, 70);
    window.show();

    QElapsedTimer sinceStart;
    sinceStart.start();
    QTimer refresh;
    QObject::connect(&refresh, &QTimer::timeout, display, [&] {
        const qint64 ms = sinceStart.elapsed();
        display->setText(QString::asprintf("%02lld:%02lld:%02lld.%02lld", ms / 3600000 % 24, ms / 60000 % 60,
                                           ms / 1000 % 60, ms / 10 % 100));
    });
    if (running) refresh.start(25);
    return application.exec();
}
