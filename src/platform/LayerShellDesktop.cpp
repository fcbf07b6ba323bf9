#include "LayerShellDesktop.h"

#include <LayerShellQt/Window>
#include <QGraphicsEffect>
#include <QGuiApplication>
#include <QPainter>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstring>
#include <utility>
#include <wayland-client.h>

namespace {

LayerShellQt::Window *layer(const QWidget *window)
{
    return LayerShellQt::Window::get(window->windowHandle());
}

void noteLayerShell(void *offered, wl_registry *, uint32_t, const char *interface, uint32_t)
{
    if (std::strcmp(interface, "zwlr_layer_shell_v1") == 0)
        *static_cast<bool *>(offered) = true;
}

void ignoreRemoval(void *, wl_registry *, uint32_t) {}

// It opens a connection of its own, before Qt has one: the path is chosen before the application starts.
bool askCompositor()
{
    wl_display *display = wl_display_connect(nullptr);
    if (display == nullptr)
        return false;
    bool offered = false;
    static const wl_registry_listener listener = {noteLayerShell, ignoreRemoval};
    wl_registry *registry = wl_display_get_registry(display);
    wl_registry_add_listener(registry, &listener, &offered);
    wl_display_roundtrip(display);
    wl_registry_destroy(registry);
    wl_display_disconnect(display);
    return offered;
}

// This effect draws the whole window at one alpha, as an X11 compositor draws a window's opacity. Qt's opacity
// effect paints over what the window showed before (a window's own background is not cleared under
// an effect): each repaint would grow more opaque, and old text would stay.
class SeeThrough : public QGraphicsEffect
{
public:
    void setAlpha(quint8 alpha)
    {
        if (std::exchange(m_alpha, alpha) != alpha)
            update();
    }

protected:
    void draw(QPainter *painter) override
    {
        QPoint offset;
        const QPixmap drawn = sourcePixmap(Qt::DeviceCoordinates, &offset, NoPad);
        painter->save();
        painter->setWorldTransform(QTransform());
        painter->setCompositionMode(QPainter::CompositionMode_Clear);
        painter->fillRect(QRect(offset, drawn.deviceIndependentSize().toSize()), Qt::transparent);
        painter->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter->setOpacity(m_alpha / 255.0);
        painter->drawPixmap(offset, drawn);
        painter->restore();
    }

private:
    quint8 m_alpha = 255;
};

} // namespace

bool LayerShellDesktop::offered()
{
    static const bool offered = askCompositor();
    return offered;
}

void LayerShellDesktop::makeTopmost(QWidget *window)
{
    setGaugeFlags(window);
    // The gauge draws its own opacity (setOpacity) over a clear window.
    window->setAttribute(Qt::WA_TranslucentBackground);
    // The surface's role is set once, before it is first shown.
    window->winId();
    LayerShellQt::Window *surface = layer(window);
    surface->setScope(QStringLiteral("dimmerling"));
    surface->setLayer(LayerShellQt::Window::LayerOverlay);
    surface->setAnchors({LayerShellQt::Window::AnchorTop, LayerShellQt::Window::AnchorLeft});
    // Panels keep their room (the margins count from inside it); windows keep theirs.
    surface->setExclusiveZone(0);
    surface->setKeyboardInteractivity(LayerShellQt::Window::KeyboardInteractivityNone);
    surface->setScreenConfiguration(LayerShellQt::Window::ScreenFromCompositor);
    // An output that goes away takes its surfaces along: the gauge shows again on the output the
    // compositor gives it then, rather than closing (which would end the program).
    surface->setCloseOnDismissed(false);
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, window, [window] {
        if (window->isVisible()) {
            window->hide();
            window->show();
        }
    });
    m_gauge = window;
}

std::optional<QRect> LayerShellDesktop::workArea() const
{
    const QWindow *handle = m_gauge ? m_gauge->windowHandle() : nullptr;
    const QScreen *screen = handle ? handle->screen() : QGuiApplication::primaryScreen();
    if (!screen)
        return std::nullopt;
    return QRect(QPoint(), screen->availableGeometry().size());
}

void LayerShellDesktop::moveTo(QWidget *window, int left, int top)
{
    // The dialogs are ordinary windows, which the compositor places.
    if (window != m_gauge)
        return QtDesktop::moveTo(window, left, top);
    layer(window)->setMargins(QMargins(left, top, 0, 0));
    m_position = QPoint(left, top);
    // The compositor applies margins with the surface's next content. Qt sends none for an update of a
    // window under a graphics effect (SeeThrough), only for its children's.
    for (QWidget *child : window->findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        child->update();
}

QPoint LayerShellDesktop::position(const QWidget *window) const
{
    return window == m_gauge ? m_position : QtDesktop::position(window);
}

void LayerShellDesktop::watchScreens(QObject *context, std::function<void()> changed)
{
    // The compositor says where the surface went only once it is shown.
    if (const QWindow *handle = m_gauge ? m_gauge->windowHandle() : nullptr)
        QObject::connect(handle, &QWindow::screenChanged, context, changed);
    QtDesktop::watchScreens(context, std::move(changed));
}

void LayerShellDesktop::setOpacity(QWidget *window, quint8 alpha)
{
    // Wayland has no opacity of a window: the window paints itself at this alpha.
    auto *effect = dynamic_cast<SeeThrough *>(window->graphicsEffect());
    if (!effect) {
        effect = new SeeThrough;
        window->setGraphicsEffect(effect);
    }
    effect->setAlpha(alpha);
}
