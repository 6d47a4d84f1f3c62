#pragma once
// The behaviour object of an edit control, made once per control in a
// screen's creation: the focus colours on entry and exit, and the key
// filters the screen asks for, chained in one expression:
//
//     (new TCompCtrl(EditQuantidade))->AceitarDigitos();
//
// It belongs to its control (freed with it). Controls of other classes get
// nothing; a handler the screen bound before is never replaced, and a filter
// asked for on a control with its own OnKeyPress has no effect.
//
// The same unit makes a list of controls editable or read-only at once.

#include "platform/ui/Controls.h"

#include <QList>
#include <QObject>

class TCompCtrl : public QObject
{
    Q_OBJECT
public:
    explicit TCompCtrl(QWidget *control);

    // Numbers with one decimal comma ("." becomes ",").
    TCompCtrl *AceitarNumeros();
    // Backspace, Enter, "," and digits.
    TCompCtrl *AceitarDigitos();
    // Capitals without accents.
    TCompCtrl *AceitarMaiusculasSemAcento();
    // Letters only.
    TCompCtrl *AceitarLetras();

    bool Numeros() const { return m_numeros; }
    bool Digitos() const { return m_digitos; }
    bool Maiusculas() const { return m_maiusculas; }
    bool Letras() const { return m_letras; }

private:
    void instalaFiltro();
    void filtra(QChar &key);

    TWinControl *m_control;
    bool m_numeros = false;
    bool m_digitos = false;
    bool m_maiusculas = false;
    bool m_letras = false;
    bool m_filtroInstalado = false;
};

// Edits and masked edits are painted `cor` (the button face when disabling);
// data-aware edits, grids, check boxes and memos become read-only (they stay
// enabled, for scrolling and copying); any other control is enabled or
// disabled.
void HabilitarControles(const QList<QWidget *> &controles, bool habilitar, TColor cor);
// The same without painting.
void HabilitarControlesSemCor(const QList<QWidget *> &controles, bool habilitar);
