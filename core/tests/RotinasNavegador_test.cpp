// Loading an HTML text into a browser and scrolling it to its end.
#include "core/RotinasNavegador.h"

#include "platform/ui/WebBrowser.h"
#include "tests/support/QtPrinters.h"

#include <QCoreApplication>
#include <QScrollBar>
#include <QTextBrowser>

#include <gtest/gtest.h>

TEST(RotinasNavegador, CarregaHTMLReplacesThePageAndRolaNavegadorFimGoesToTheEnd)
{
    TWebBrowser b;
    b.resize(300, 200);
    b.show();
    // With nothing loaded the scroll bar stays at 0.
    RolaNavegadorFim(&b);  // nothing loaded yet: nothing to scroll
    EXPECT_EQ(b.Visor()->verticalScrollBar()->value(), 0);

    QString html = QStringLiteral("<html><body>");
    for (int i = 1; i <= 200; ++i)
        html += QStringLiteral("<p>Mensagem %1</p>").arg(i);
    html += QStringLiteral("</body></html>");
    CarregaHTML(&b, html);
    // Processing events lets the loaded page reach READYSTATE_COMPLETE before it is read.
    QCoreApplication::processEvents();
    EXPECT_EQ(b.ReadyState(), TWebBrowser::READYSTATE_COMPLETE);
    EXPECT_TRUE(b.BodyText().contains("Mensagem 200"));

    RolaNavegadorFim(&b);
    QScrollBar *barra = b.Visor()->verticalScrollBar();
    // 200 paragraphs overflow the 200-pixel view, so the bar has room to move and must end at its
    // maximum.
    EXPECT_GT(barra->maximum(), 0);
    EXPECT_EQ(barra->value(), barra->maximum());
}
