#pragma once
// The holiday maintenance screen: a month calendar whose holidays are
// marked, the month's holiday list, and a click on a day to add, change or
// remove its holiday. Movable holidays are refused, Sundays are not
// clickable, and days of the neighbouring months open nothing (their
// holiday would be looked for in the wrong month).

#include "core/TFormBase.h"

#include <QSet>

class TDMFeriado;
class TFrameCalendario;
class TLabel;
class TMemo;
class TPanel;
struct TInfoPainel;

class TFormCalendarioFeriado : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormCalendarioFeriado(QWidget *parent = nullptr);
    ~TFormCalendarioFeriado() override;

    TPanel *PanelTitulo;
    TLabel *LabelDica;
    TFrameCalendario *FrameCalendario;
    TMemo *MemoFeriados;

    void FormCreate(TObject *Sender);
    void DiaCriado(TInfoPainel *Info);
    void DiaClicado(TInfoPainel *Info);
    void MesAlterado(int Mes, int Ano);

private:
    TDMFeriado *modulo() const;
    // The days of the displayed month that hold a holiday.
    QSet<int> m_feriados;
};

extern TFormCalendarioFeriado *FormCalendarioFeriado;
