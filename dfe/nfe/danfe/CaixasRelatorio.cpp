/*
 * Turns design pixels into report areas through kv::Px and adds text, memo and frame elements to a
 * band, each returned by reference so callers can set more on it. Campo stacks a caption and a
 * named value inside one 26 px frame. AplicarFonte walks every band's texts and memos after the
 * bands are built, so it must come last.
 */
#include "dfe/nfe/danfe/CaixasRelatorio.h"

#include "dfe/nfe/danfe/TFonte.h"

namespace danfecaixas {

QRectF Area(double x, double y, double w, double h)
{
    return QRectF(kv::Px(x), kv::Px(y), kv::Px(w), kv::Px(h));
}

kv::ElementoRel &Texto(kv::BandaRel &b, double x, double y, double w, double h, const QString &texto, double tamanho,
                       bool negrito, Qt::Alignment alinhamento, const QString &nome)
{
    // Vertical centring is always added, so callers choose only the horizontal alignment.
    kv::ElementoRel &e = b.Texto(Area(x, y, w, h), texto, tamanho, negrito, alinhamento | Qt::AlignVCenter);
    e.nome = nome;
    return e;
}

kv::ElementoRel &Memo(kv::BandaRel &b, double x, double y, double w, double h, const QString &nome)
{
    kv::ElementoRel e;
    e.tipo = kv::TipoElemento::Memo;
    e.area = Area(x, y, w, h);
    e.tamanho = 8;
    e.nome = nome;
    // The memo starts at size 8 with no text; its text is set later through its name.
    e.ajustaAltura = true;
    return b.Adiciona(e);
}

kv::ElementoRel &Quadro(kv::BandaRel &b, double x, double y, double w, double h, const QString &nome)
{
    kv::ElementoRel e;
    e.tipo = kv::TipoElemento::Quadro;
    e.area = Area(x, y, w, h);
    e.nome = nome;
    return b.Adiciona(e);
}

void Campo(kv::BandaRel &b, double x, double y, double w, const QString &rotulo, const QString &nome,
           Qt::Alignment alinhamento)
{
    // With y = 100 the frame spans 100 to 126, the caption 101 to 109 and the value 111 to 124.
    // The caption is inset 2 px from each side and the value 3 px.
    Quadro(b, x, y, w, 26);
    Texto(b, x + 2, y + 1, w - 4, 8, rotulo, 5.5);
    Texto(b, x + 3, y + 11, w - 6, 13, QString(), 8, false, alinhamento, nome);
}

void TituloBanda(kv::BandaRel &b, const QString &texto)
{
    Texto(b, 8, 0, Largura, 12, texto, 7, true);
}

void AplicarFonte(kv::Relatorio &relatorio, const TFonte &fonte, bool negritoDados)
{
    for (const auto &banda : relatorio.Bandas())
        for (kv::ElementoRel &e : banda->elementos) {
            if (e.tipo != kv::TipoElemento::Texto && e.tipo != kv::TipoElemento::Memo)
                continue;
            e.fonte = fonte.Familia();
            // The point comes off the element's current size, so AplicarFonte must run only once
            // per report; a second call takes off another point.
            if (fonte.Nome == nfCourierNew)
                e.tamanho -= 1;
            // Only elements named rll… or rlm… take the component's weight; without bold they also
            // lose any italic.
            if (negritoDados && (e.nome.startsWith(QLatin1String("rll")) || e.nome.startsWith(QLatin1String("rlm")))) {
                e.negrito = fonte.Negrito;
                if (!fonte.Negrito)
                    e.italico = false;
            }
        }
}

} // namespace danfecaixas
