/*
 * Builds the month panel and keeps the period in m_inicio and m_fim, always the first and last day
 * of one month. Every button goes through mudaPara, which sets the month with DefinirMes and then
 * raises OnMudarPeriodo. DefinirMes on its own, as at construction with the server date, changes
 * the period without the event. The twelve month buttons share group index 1, and DefinirMes puts
 * the current month's button down.
 */
#include "core/TFramePainelMeses.h"
#include "core/DataServidor.h"

#include "core/TMesUtil.h"

#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFramePainelMeses::TFramePainelMeses(QWidget *parent) : TFrame(parent)
{
    static const char *const abreviados[] = {"Jan", "Fev", "Mar", "Abr", "Mai", "Jun",
                                             "Jul", "Ago", "Set", "Out", "Nov", "Dez"};
    SetName(QStringLiteral("FramePainelMeses"));
    resize(470, 28);
    // Every button is flat and 28 by 22 on the same row; x is its left edge.
    auto botao = [this](const QString &nome, const QString &titulo, const QString &dica, int x) {
        auto *b = new TSpeedButton(this, titulo);
        b->SetName(nome);
        b->SetHint(dica);
        b->SetFlat(true);
        b->SetBounds(x, 2, 28, 22);
        return b;
    };
    sbAntAno = botao(QStringLiteral("sbAntAno"), QStringLiteral("<<"), QStringLiteral("Ano Anterior"), 0);
    lbAno = new TLabel(this);
    lbAno->SetName(QStringLiteral("lbAno"));
    lbAno->SetBounds(30, 5, 36, 16);
    sbProxAno = botao(QStringLiteral("sbProxAno"), QStringLiteral(">>"), QStringLiteral("Próximo Ano"), 68);
    sbAntMes = botao(QStringLiteral("sbAntMes"), QStringLiteral("<<"), QStringLiteral("Mês Anterior"), 100);
    // Month m sits at 100 + 28*m: January at 128, just right of sbAntMes at 100, December at 436,
    // and sbProxMes after it at 464.
    for (int m = 1; m <= 12; ++m) {
        TSpeedButton *b = botao(QStringLiteral("sb%1").arg(m), QString::fromLatin1(abreviados[m - 1]),
                                TMesUtil::NomeMes(m), 100 + 28 * m);
        b->SetTag(m);
        b->SetGroupIndex(1);
        // The year is read from m_inicio at click time, so after stepping to 2023 the Mar button
        // gives 1 March 2023.
        b->OnClick = [this, m](TObject *) { mudaPara(QDate(m_inicio.year(), m, 1)); };
        sb[std::size_t(m - 1)] = b;
    }
    sbProxMes = botao(QStringLiteral("sbProxMes"), QStringLiteral(">>"), QStringLiteral("Próximo Mês"), 100 + 28 * 13);

    // Stepping starts from day 1, so no month is cut short, and addMonths crosses years: one month
    // back from January 2024 is December 2023.
    sbAntMes->OnClick = [this](TObject *) { mudaPara(m_inicio.addMonths(-1)); };
    sbProxMes->OnClick = [this](TObject *) { mudaPara(m_inicio.addMonths(1)); };
    sbAntAno->OnClick = [this](TObject *) { mudaPara(m_inicio.addYears(-1)); };
    sbProxAno->OnClick = [this](TObject *) { mudaPara(m_inicio.addYears(1)); };

    DefinirMes(DataServidor());
}

void TFramePainelMeses::DefinirMes(const QDate &data)
{
    // Day 1 and daysInMonth give the whole month; for example, February 2024 becomes 1 to 29
    // February.
    m_inicio = QDate(data.year(), data.month(), 1);
    m_fim = QDate(data.year(), data.month(), data.daysInMonth());
    // Putting the month's button down keeps the buttons in step with the period, also when an
    // arrow changed it.
    sb[std::size_t(data.month() - 1)]->SetDown(true);
    lbAno->SetCaption(QString::number(data.year()));
}

void TFramePainelMeses::mudaPara(const QDate &diaDoMes)
{
    DefinirMes(diaDoMes);
    if (OnMudarPeriodo)
        OnMudarPeriodo(m_inicio, m_fim);
}

void TFramePainelMeses::Habilitar(bool habilitar)
{
    lbAno->SetEnabled(habilitar);
    for (TSpeedButton *b : sb)
        b->SetEnabled(habilitar);
    for (TSpeedButton *b : {sbAntAno, sbProxAno, sbAntMes, sbProxMes})
        b->SetEnabled(habilitar);
}
