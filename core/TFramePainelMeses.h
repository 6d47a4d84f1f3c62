#pragma once
// Twelve month buttons and a year: the period is always one whole month,
// changed by a month button or by stepping a month or a year back or forth.

#include "platform/ui/Forms.h"

#include <QDate>

#include <array>

class TLabel;
class TSpeedButton;

class TFramePainelMeses : public TFrame
{
    Q_OBJECT
public:
    explicit TFramePainelMeses(QWidget *parent = nullptr);

    TLabel *lbAno;
    std::array<TSpeedButton *, 12> sb;  // sb1 .. sb12, tag = month
    TSpeedButton *sbAntAno;
    TSpeedButton *sbProxAno;
    TSpeedButton *sbAntMes;
    TSpeedButton *sbProxMes;

    QDate DataInicio() const { return m_inicio; }
    QDate DataFim() const { return m_fim; }
    // The whole month of the date, without OnMudarPeriodo.
    void DefinirMes(const QDate &data);
    void Habilitar(bool habilitar);

    // The period changed: its first and last day.
    std::function<void(const QDate &inicio, const QDate &fim)> OnMudarPeriodo;

private:
    void mudaPara(const QDate &diaDoMes);

    QDate m_inicio, m_fim;
};
