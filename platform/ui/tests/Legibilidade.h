#pragma once
// Whether a window can be read as it is drawn: every caption, label, check,
// radio and button text and every tab fits its own box and the containers
// around it, no radio or check item is squashed below the height of its
// text, the texts of sibling controls are not drawn over each other, no
// label is drawn over an input, a label that names its input (its buddy)
// sits nearer to that input than to any other, the window fits the screen,
// and no grid column shows its field's name as its title. Measured on the live widgets with the fonts
// they draw with, so a test sees what a user would.
//
//     const QStringList problemas = kv::test::ProblemasLegibilidade(form);
//     EXPECT_TRUE(problemas.isEmpty()) << problemas.join('\n').toStdString();
//
// Each problem names the control by its path of object names from the
// window, the text, and the sizes that do not agree, in pixels.

#include "platform/ui/DBGrids.h"

#include <QAbstractItemView>
#include <QAbstractScrollArea>
#include <QAbstractSpinBox>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QCoreApplication>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSet>
#include <QStackedWidget>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTextDocument>
#include <QTextEdit>
#include <QToolButton>

#include <vector>

namespace kv::test {

namespace legibilidade {

// A caption without its accelerator marks ("&Gravar" draws "Gravar").
inline QString semAtalho(QString texto)
{
    texto.replace(QStringLiteral("&&"), QStringLiteral("\x01"));
    texto.remove(QLatin1Char('&'));
    texto.replace(QLatin1Char('\x01'), QLatin1Char('&'));
    return texto;
}

// "PanelTopo/GroupBox1/LabelCli": the object names from the window down;
// a widget without a name is shown by its class.
inline QString caminho(const QWidget *w, const QWidget *janela)
{
    QStringList partes;
    for (const QWidget *p = w; p && p != janela; p = p->parentWidget()) {
        if (p != w && (p->objectName().startsWith(QLatin1String("qt_")) || p->objectName().isEmpty()))
            continue;
        partes.prepend(p->objectName().isEmpty() ? QString::fromLatin1(p->metaObject()->className())
                                                 : p->objectName());
    }
    return partes.join(QLatin1Char('/'));
}

inline QString faixa(const QRect &r)
{
    return QStringLiteral("x %1..%2, y %3..%4").arg(r.left()).arg(r.right() + 1).arg(r.top()).arg(r.bottom() + 1);
}

// Widgets that draw data or parts of a compound control, not captions.
inline bool parteDeOutroControle(const QWidget *w, const QWidget *janela)
{
    for (const QWidget *p = w->parentWidget(); p && p != janela; p = p->parentWidget())
        if (qobject_cast<const QAbstractItemView *>(p) || qobject_cast<const QAbstractSpinBox *>(p)
            || qobject_cast<const QComboBox *>(p) || qobject_cast<const QCalendarWidget *>(p)
            || qobject_cast<const QTabBar *>(p))
            return true;
    return false;
}

// One text as drawn: the control, its text, where it is drawn (window
// coordinates, within the control) and the parent whose children it may not
// overlap.
struct Texto {
    const QWidget *controle;
    QString texto;
    QRect area;
    const QWidget *irmaos;
};

inline QRect naJanela(const QWidget *w, const QRect &r, const QWidget *janela)
{
    return QRect(w->mapTo(janela, r.topLeft()), r.size());
}

inline int larguraTexto(const QFontMetrics &fm, const QString &texto)
{
    int largura = 0;
    for (const QString &linha : texto.split(QLatin1Char('\n')))
        largura = qMax(largura, fm.horizontalAdvance(linha));
    return largura;
}

// Where an aligned text of that size is drawn inside a box.
inline QRect alinhado(const QRect &caixa, QSize tamanho, Qt::Alignment alinhamento)
{
    int x = caixa.left();
    if (alinhamento & Qt::AlignRight)
        x = caixa.right() + 1 - tamanho.width();
    else if (alinhamento & Qt::AlignHCenter)
        x = caixa.left() + (caixa.width() - tamanho.width()) / 2;
    int y = caixa.top();
    if (alinhamento & Qt::AlignBottom)
        y = caixa.bottom() + 1 - tamanho.height();
    else if (alinhamento & Qt::AlignVCenter)
        y = caixa.top() + (caixa.height() - tamanho.height()) / 2;
    return QRect(QPoint(x, y), tamanho);
}

class Medidor
{
public:
    explicit Medidor(QWidget *janela) : m_janela(janela) {}

    QStringList problemas()
    {
        m_problemas.clear();
        m_textos.clear();
        m_entradas.clear();
        m_rotulos.clear();
        janelaCabeNaTela();
        for (QWidget *w : m_janela->findChildren<QWidget *>()) {
            if (!w->isVisibleTo(m_janela) || parteDeOutroControle(w, m_janela))
                continue;
            if (entrada(w))
                m_entradas.push_back(w);
            if (auto *l = qobject_cast<QLabel *>(w))
                rotulo(l);
            else if (auto *b = qobject_cast<QAbstractButton *>(w))
                botao(b);
            else if (auto *t = qobject_cast<QTabBar *>(w))
                abas(t);
            if (auto *g = qobject_cast<QGroupBox *>(w))
                grupo(g);
            if (auto *g = dynamic_cast<TDBGrid *>(w))
                titulos(g);
        }
        for (const Texto &t : m_textos)
            cortadoPeloConteiner(t);
        sobrepostos();
        rotulosEEntradas();
        return m_problemas;
    }

private:
    void problema(const QWidget *w, const QString &texto, const QString &detalhe)
    {
        m_problemas << QStringLiteral("%1 \"%2\": %3").arg(caminho(w, m_janela), texto, detalhe);
    }

    void janelaCabeNaTela()
    {
        const QScreen *tela = m_janela->screen() ? m_janela->screen() : QGuiApplication::primaryScreen();
        if (!tela || !m_janela->isVisible())
            return;
        const QSize espaco = tela->availableGeometry().size();
        const QSize janela = m_janela->frameGeometry().size();
        if (janela.width() > espaco.width() || janela.height() > espaco.height())
            m_problemas << QStringLiteral("the window is %1x%2 px, larger than the screen's %3x%4 px")
                               .arg(janela.width())
                               .arg(janela.height())
                               .arg(espaco.width())
                               .arg(espaco.height());
    }

    void rotulo(QLabel *l)
    {
        if (l->text().trimmed().isEmpty() || l->textFormat() == Qt::RichText
            || (l->textFormat() == Qt::AutoText && Qt::mightBeRichText(l->text())))
            return;
        const QString texto = semAtalho(l->text());
        const QFontMetrics fm = l->fontMetrics();
        QRect caixa = l->contentsRect().adjusted(l->margin(), l->margin(), -l->margin(), -l->margin());
        if (l->indent() > 0)
            caixa.adjust(l->indent(), 0, 0, 0);
        QSize tamanho(larguraTexto(fm, texto), fm.height() * int(texto.count(QLatin1Char('\n')) + 1));
        if (l->wordWrap()) {
            tamanho = fm.boundingRect(caixa, Qt::TextWordWrap | int(l->alignment()), texto).size();
            tamanho.setWidth(qMin(tamanho.width(), caixa.width()));
        } else if (tamanho.width() > caixa.width() + 1) {
            problema(l, texto, QStringLiteral("clipped: the text is %1 px wide, its box %2 px")
                                   .arg(tamanho.width())
                                   .arg(caixa.width()));
        }
        if (tamanho.height() > caixa.height() + 3)
            problema(l, texto, QStringLiteral("clipped: the text is %1 px high, its box %2 px")
                                   .arg(tamanho.height())
                                   .arg(caixa.height()));
        const QRect local = alinhado(caixa, tamanho, l->alignment()) & l->rect();
        guarda(l, texto, local);
        if (!local.isEmpty())
            m_rotulos.push_back({l, texto, naJanela(l, local, m_janela), l->parentWidget()});
    }

    // The controls a user types into or picks from.
    static bool entrada(const QWidget *w)
    {
        return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QComboBox *>(w)
               || qobject_cast<const QAbstractSpinBox *>(w) || qobject_cast<const QTextEdit *>(w)
               || qobject_cast<const QPlainTextEdit *>(w);
    }

    // How far apart two boxes are: 0 when they touch or overlap.
    static int distancia(const QRect &a, const QRect &b)
    {
        const int dx = qMax(0, qMax(a.left() - b.right(), b.left() - a.right()));
        const int dy = qMax(0, qMax(a.top() - b.bottom(), b.top() - a.bottom()));
        return dx + dy;
    }

    // A label's text lying over an input of its own container hides what is
    // typed there and reads as that input's caption; a label given its input
    // (QLabel::buddy) must sit nearer to it than to any other input beside
    // it, or the user reads it as the caption of the wrong one.
    void rotulosEEntradas()
    {
        for (const Texto &r : m_rotulos) {
            const QWidget *maisPerto = nullptr;
            int menor = 0;
            for (const QWidget *e : m_entradas) {
                if (e->parentWidget() != r.irmaos)
                    continue;
                const QRect caixa = naJanela(e, e->rect(), m_janela);
                const QRect comum = r.area & caixa;
                if (comum.width() > 2 && comum.height() > 2)
                    problema(r.controle, r.texto, QStringLiteral("drawn over the input %1: the text lies at %2, the input at %3")
                                                      .arg(caminho(e, m_janela), faixa(r.area), faixa(caixa)));
                const int d = distancia(r.area, caixa);
                if (!maisPerto || d < menor) {
                    maisPerto = e;
                    menor = d;
                }
            }
            const QWidget *seu = static_cast<const QLabel *>(r.controle)->buddy();
            if (seu && seu->isVisibleTo(m_janela) && maisPerto && maisPerto != seu
                && distancia(r.area, naJanela(seu, seu->rect(), m_janela)) > menor)
                problema(r.controle, r.texto, QStringLiteral("names %1 as its input but sits beside %2")
                                                  .arg(caminho(seu, m_janela), caminho(maisPerto, m_janela)));
        }
    }

    void botao(QAbstractButton *b)
    {
        if (b->text().trimmed().isEmpty())
            return;
        const QString texto = semAtalho(b->text());
        const QFontMetrics fm = b->fontMetrics();
        const int largura = larguraTexto(fm, texto);
        if (qobject_cast<QCheckBox *>(b) || qobject_cast<QRadioButton *>(b)) {
            QStyleOptionButton opcao;
            opcao.initFrom(b);
            opcao.text = b->text();
            const bool radio = qobject_cast<QRadioButton *>(b);
            const QRect conteudo = b->style()->subElementRect(
                radio ? QStyle::SE_RadioButtonContents : QStyle::SE_CheckBoxContents, &opcao, b);
            if (b->height() < fm.height() - 1)
                problema(b, texto, QStringLiteral("squashed: the item is %1 px high, its text %2 px")
                                       .arg(b->height())
                                       .arg(fm.height()));
            else if (largura > conteudo.width() + 1)
                problema(b, texto, QStringLiteral("clipped: the text is %1 px wide, the room beside the mark %2 px")
                                       .arg(largura)
                                       .arg(conteudo.width()));
            guarda(b, texto,
                   alinhado(conteudo, QSize(largura, fm.height()), Qt::AlignLeft | Qt::AlignVCenter) & b->rect());
            return;
        }
        if (auto *t = qobject_cast<QToolButton *>(b); t && t->toolButtonStyle() == Qt::ToolButtonIconOnly)
            return;
        const int sobra = 4;
        if (largura + sobra > b->width())
            problema(b, texto, QStringLiteral("clipped: the caption is %1 px wide, its button %2 px")
                                   .arg(largura)
                                   .arg(b->width()));
        guarda(b, texto, alinhado(b->rect(), QSize(largura, qMin(fm.height(), b->height())), Qt::AlignCenter) & b->rect());
    }

    void grupo(QGroupBox *g)
    {
        if (g->title().trimmed().isEmpty())
            return;
        const QString texto = semAtalho(g->title());
        const QFontMetrics fm = g->fontMetrics();
        const int largura = larguraTexto(fm, texto);
        const int margem = 8;
        if (largura + margem + 2 > g->width())
            problema(g, texto, QStringLiteral("clipped: the title is %1 px wide, its box %2 px")
                                   .arg(largura)
                                   .arg(g->width()));
        const QRect titulo = QRect(margem, 0, largura, fm.height()) & g->rect();
        // The title may overlap neither the box's own controls nor its
        // siblings.
        m_textos.push_back({g, texto, naJanela(g, titulo, m_janela), g});
        guarda(g, texto, titulo);
    }

    void abas(QTabBar *t)
    {
        int total = 0;
        for (int i = 0; i < t->count(); ++i) {
            if (!t->isTabVisible(i))
                continue;
            const QString texto = semAtalho(t->tabText(i));
            const int largura = t->fontMetrics().horizontalAdvance(texto);
            total += t->tabRect(i).width();
            if (t->tabRect(i).width() < largura + 4)
                problema(t, texto, QStringLiteral("tab clipped: the caption is %1 px wide, its tab %2 px")
                                       .arg(largura)
                                       .arg(t->tabRect(i).width()));
        }
        if (!t->usesScrollButtons() && total > t->width())
            problema(t, QString(), QStringLiteral("the tabs take %1 px, the row %2 px and does not scroll")
                                       .arg(total)
                                       .arg(t->width()));
    }

    // A column title that is its field's name ("procod") tells a user
    // nothing: the screen names the column.
    void titulos(TDBGrid *g)
    {
        for (int i = 0; i < g->ColumnCount(); ++i) {
            TColumn *c = g->Columns(i);
            const QString nome = c->FieldName();
            if (c->Visible() && !nome.isEmpty() && nome.front().isLower() && c->Title()->Caption() == nome)
                problema(g, nome, QStringLiteral("the column's title is its field's name"));
        }
    }

    void guarda(const QWidget *w, const QString &texto, const QRect &local)
    {
        if (local.isEmpty())
            return;
        m_textos.push_back({w, texto, naJanela(w, local, m_janela), w->parentWidget()});
    }

    void cortadoPeloConteiner(const Texto &t)
    {
        if (t.irmaos == t.controle)
            return;
        for (const QWidget *p = t.controle->parentWidget(); p; p = p->parentWidget()) {
            // What scrolls is seen by scrolling.
            if (auto *area = qobject_cast<const QAbstractScrollArea *>(p->parentWidget()); area && p == area->viewport())
                return;
            const QRect caixa = naJanela(p, p->rect(), m_janela);
            if (!caixa.adjusted(-1, -1, 1, 1).contains(t.area)) {
                problema(t.controle, t.texto, QStringLiteral("cut by %1: the text lies at %2, the container at %3")
                                                  .arg(p == m_janela ? QStringLiteral("the window") : caminho(p, m_janela),
                                                       faixa(t.area), faixa(caixa)));
                return;
            }
            if (p == m_janela)
                return;
        }
    }

    void sobrepostos()
    {
        for (std::size_t i = 0; i < m_textos.size(); ++i)
            for (std::size_t j = i + 1; j < m_textos.size(); ++j) {
                const Texto &a = m_textos[i], &b = m_textos[j];
                if (a.irmaos != b.irmaos || a.controle == b.controle)
                    continue;
                const QRect comum = a.area & b.area;
                if (comum.width() > 2 && comum.height() > 2)
                    problema(a.controle, a.texto,
                             QStringLiteral("drawn over %1 \"%2\": the texts lie at %3 and %4")
                                 .arg(caminho(b.controle, m_janela), b.texto, faixa(a.area), faixa(b.area)));
            }
    }

    QWidget *m_janela;
    QStringList m_problemas;
    std::vector<Texto> m_textos;
    std::vector<Texto> m_rotulos;
    std::vector<const QWidget *> m_entradas;
};

// Makes a widget's page current in every tab widget that holds it.
inline void mostraPagina(QWidget *w, QWidget *janela)
{
    for (QWidget *p = w; p && p != janela; p = p->parentWidget())
        if (auto *pilha = qobject_cast<QStackedWidget *>(p->parentWidget()))
            if (auto *abas = qobject_cast<QTabWidget *>(pilha->parentWidget())) {
                const QSignalBlocker quieto(abas);
                abas->setCurrentWidget(p);
            }
}

} // namespace legibilidade

// The problems of the window as it is shown now.
inline QStringList ProblemasLegibilidade(QWidget *janela)
{
    return legibilidade::Medidor(janela).problemas();
}

// The problems of every page of the window: each visible tab of each tab
// widget is made current in turn, without running the screen's handlers of a
// tab change. Each problem is listed once.
inline QStringList ProblemasLegibilidadeDasAbas(QWidget *janela)
{
    QStringList todos = ProblemasLegibilidade(janela);
    for (QTabWidget *abas : janela->findChildren<QTabWidget *>()) {
        legibilidade::mostraPagina(abas, janela);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        if (!abas->isVisibleTo(janela))
            continue;
        const int antes = abas->currentIndex();
        for (int i = 0; i < abas->count(); ++i) {
            if (!abas->isTabVisible(i) || i == antes)
                continue;
            {
                const QSignalBlocker quieto(abas);
                abas->setCurrentIndex(i);
            }
            QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
            for (const QString &p : ProblemasLegibilidade(janela))
                if (!todos.contains(p))
                    todos << p;
        }
        const QSignalBlocker quieto(abas);
        abas->setCurrentIndex(antes);
    }
    return todos;
}

} // namespace kv::test
