/*
 * Builds a fixed grid of 42 day panels once and refills it for each month shown. For every panel,
 * mostraMes makes a fresh TInfoPainel starting from the grid's first Sunday, lets OnDiaCriado
 * adjust it, paints it and keeps it in m_celulas. Panels and cells share the index
 * linha*7+coluna-1, and a click finds its cell again from the panel's name. Painting reads m_data
 * and m_hoje, so both are set before any cell is made.
 */
#include "registers/TFrameCalendario.h"
#include "core/DataServidor.h"

#include "core/TFramePainelMeses.h"
#include "core/TMesUtil.h"
#include "platform/ui/ExtCtrls.h"
#include "platform/ui/StdCtrls.h"

TFrameCalendario::TFrameCalendario(QWidget *parent) : TFrame(parent)
{
    SetName(QStringLiteral("FrameCalendario"));
    resize(480, 330);
    PanelTitulo = new TPanel(this);
    PanelTitulo->SetName(QStringLiteral("PanelTitulo"));
    PanelTitulo->SetBounds(4, 2, 300, 24);
    LabelHoje = new TLabel(this);
    LabelHoje->SetName(QStringLiteral("LabelHoje"));
    LabelHoje->SetBounds(320, 6, 150, 16);
    // Headers run from Sunday to Saturday, matching columns 1 to 7 of the grid.
    const char *const cabecas[] = {"Dom", "Seg", "Ter", "Qua", "Qui", "Sex", "Sáb"};
    for (int c = 0; c < 7; ++c) {
        auto *cabeca = new TLabel(this, QString::fromUtf8(cabecas[c]));
        cabeca->SetBounds(4 + c * 66, 30, 64, 16);
    }
    for (int linha = 0; linha < 6; ++linha)
        for (int coluna = 1; coluna <= 7; ++coluna) {
            auto *painel = new TPanel(this);
            // The row and column are read back from the name on a click.
            painel->SetName(QStringLiteral("PanelDia%1%2").arg(linha).arg(coluna));
            painel->SetBounds(4 + (coluna - 1) * 66, 48 + linha * 40, 64, 38);
            // Row 2, column 3 goes to index 2*7+3-1 = 16. Columns start at 1, so index 0 is row 0,
            // column 1.
            m_paineis[std::size_t(linha * 7 + coluna - 1)] = painel;
        }
    FramePainelMeses = new TFramePainelMeses(this);
    FramePainelMeses->move(4, 292);
}

TFrameCalendario::~TFrameCalendario() = default;

QDate TFrameCalendario::DataNoMes(const QDate &atual, int mes, int ano)
{
    // Example: the 31st moved to April gives the 30th, and moved to February always gives the
    // 28th, leap year or not.
    const int limite = mes == 2 ? 28 : QDate(ano, mes, 1).daysInMonth();
    return QDate(ano, mes, std::min(atual.day(), limite));
}

void TFrameCalendario::ExibirMes(const QDate &data)
{
    // The handler is set again on every call. It keeps the day of m_data and takes only the month
    // and year from the picker's start.
    FramePainelMeses->OnMudarPeriodo = [this](const QDate &inicio, const QDate &) {
        mostraMes(DataNoMes(m_data, inicio.month(), inicio.year()));
    };
    FramePainelMeses->DefinirMes(data);
    mostraMes(data);
}

void TFrameCalendario::Atualizar()
{
    mostraMes(m_data);
}

TInfoPainel *TFrameCalendario::Celula(int linha, int coluna) const
{
    return m_celulas[std::size_t(linha * 7 + coluna - 1)].get();
}

TPanel *TFrameCalendario::PainelDia(int linha, int coluna) const
{
    return m_paineis[std::size_t(linha * 7 + coluna - 1)];
}

void TFrameCalendario::mostraMes(const QDate &data)
{
    m_data = data;
    if (OnMesAlterado)
        OnMesAlterado(data.month(), data.year());
    PanelTitulo->SetCaption(TMesUtil::NomeMes(data.month()) + QStringLiteral(" de ") + QString::number(data.year()));
    // Today is read from the server on every refill, so Atualizar also moves the today frame.
    m_hoje = DataServidor();
    LabelHoje->SetCaption(QStringLiteral("Hoje: ") + m_hoje.toString(QStringLiteral("dd/MM/yyyy")));

    // The Sunday before the Monday that begins the first day's week (Monday
    // to Sunday): a month that begins on a Sunday shows the whole previous
    // week first.
    const QDate primeiro(data.year(), data.month(), 1);
    // Qt numbers Monday 1 to Sunday 7. A month starting on a Wednesday (3) steps back 3 days to
    // the Sunday; one starting on a Sunday (7) steps back 7.
    m_inicio = primeiro.addDays(-(primeiro.dayOfWeek() - 1) - 1);
    for (int offset = 0; offset < 42; ++offset) {
        TPanel *painel = m_paineis[std::size_t(offset)];
        // Assigning into m_celulas below destroys the previous month's cell, so pointers to it
        // handed out earlier no longer hold.
        auto info = std::make_unique<TInfoPainel>();
        info->Painel = painel;
        info->Data = m_inicio.addDays(offset);
        info->Domingo = info->Data.dayOfWeek() == Qt::Sunday;
        if (info->Domingo)
            painel->OnClick = nullptr;
        else
            painel->OnClick = [this, painel](TObject *) { clicaPainel(painel); };
        // The owner may set Feriado here; pinta reads it next.
        if (OnDiaCriado)
            OnDiaCriado(info.get());
        pinta(*info);
        m_celulas[std::size_t(offset)] = std::move(info);
    }
}

void TFrameCalendario::clicaPainel(TPanel *painel)
{
    const QString nome = painel->Name();
    // PanelDia is eight characters long, so the ninth and tenth characters give the row and
    // column; each is a single digit.
    const int linha = nome.mid(8, 1).toInt();
    const int coluna = nome.mid(9, 1).toInt();
    TInfoPainel *info = Celula(linha, coluna);
    if (!info)
        return;
    if (OnDiaClicado)
        OnDiaClicado(info);
    // The owner may have shown another month meanwhile.
    if (Celula(linha, coluna) == info)
        pinta(*info);
}

void TFrameCalendario::pinta(const TInfoPainel &info) const
{
    TPanel *painel = info.Painel;
    painel->SetCaption(QString::number(info.Data.day()));
    const bool foraDoMes = info.Data.month() != m_data.month() || info.Data.year() != m_data.year();
    if (foraDoMes || info.Domingo) {
        painel->Font()->SetColor(TColor(0xC0C0C0));
        painel->SetColor(clWindow);
        painel->unsetCursor();
    } else {
        painel->setCursor(Qt::PointingHandCursor);
        // A holiday inside the month gets its own font and panel colours; other days keep the
        // plain look.
        painel->Font()->SetColor(info.Feriado ? TColor(0x00FFFF) : clBlack);
        painel->SetColor(info.Feriado ? TColor(0x800000) : clWindow);
    }
    // Only the cell equal to the server's today is framed, whether or not it lies in the month
    // shown.
    painel->setFrameStyle(info.Data == m_hoje ? QFrame::Box | QFrame::Plain : QFrame::NoFrame);
}
