#pragma once
// A month grid of six weeks of seven days, Sunday first, with a month
// picker. It knows nothing of holidays: its owner hears of each day's cell
// as it is made (and may mark it a holiday), of a click on a day and of the
// month shown changing. Sundays are not clickable.

#include "platform/ui/Forms.h"

#include <QDate>

#include <array>
#include <functional>
#include <memory>

class TFramePainelMeses;
class TLabel;
class TPanel;

// One cell of the grid; the frame owns it until the next month is shown.
struct TInfoPainel {
    TPanel *Painel = nullptr;
    QDate Data;
    bool Feriado = false;
    bool Domingo = false;
};

class TFrameCalendario : public TFrame
{
    Q_OBJECT
public:
    explicit TFrameCalendario(QWidget *parent = nullptr);
    ~TFrameCalendario() override;

    TPanel *PanelTitulo;
    TLabel *LabelHoje;
    TFramePainelMeses *FramePainelMeses;

    // Shows the date's month and follows the month picker from now on.
    void ExibirMes(const QDate &data);
    // Shows the current date's month again, every cell made anew.
    void Atualizar();

    QDate Data() const { return m_data; }
    QDate DataInicial() const { return m_inicio; }
    // The cell of row 0 to 5 and column 1 (Sunday) to 7 (Saturday).
    TInfoPainel *Celula(int linha, int coluna) const;
    TPanel *PainelDia(int linha, int coluna) const;

    std::function<void(TInfoPainel *)> OnDiaCriado;
    std::function<void(TInfoPainel *)> OnDiaClicado;
    std::function<void(int mes, int ano)> OnMesAlterado;

    // What the day of the month becomes when the picker moves to another
    // month: kept, but at most 28 in February and at most the month's length
    // in the others.
    static QDate DataNoMes(const QDate &atual, int mes, int ano);

private:
    void mostraMes(const QDate &data);
    void clicaPainel(TPanel *painel);
    void pinta(const TInfoPainel &info) const;

    QDate m_data;
    QDate m_hoje;  // the server's day when the month was shown
    QDate m_inicio;
    std::array<TPanel *, 42> m_paineis{};
    std::array<std::unique_ptr<TInfoPainel>, 42> m_celulas;
};
