/*
 * Attaches editing behaviour to screen controls. A TCompCtrl is a QObject child of its control.
 * Its constructor installs EntraCampo/SaiCampo as enter/exit handlers, and the Aceitar calls,
 * which return this so they chain, switch on the rules of one key filter. HabilitarControles and
 * HabilitarControlesSemCor switch a list of controls on or off.
 */
#include "core/TCompCtrl.h"

#include "core/FiltrosTecla.h"
#include "core/RotinasForm.h"
#include "platform/ui/ComCtrls.h"
#include "platform/ui/DBCtrls.h"
#include "platform/ui/DBGrids.h"
#include "platform/ui/StdCtrls.h"

namespace tcompctrl {

bool comCores(QWidget *w)
{
    // Only these types get the enter/exit handlers; the constructor leaves any other widget alone.
    return dynamic_cast<TEdit *>(w) || dynamic_cast<TDBEdit *>(w) || dynamic_cast<TDBComboBox *>(w)
           || dynamic_cast<TComboBox *>(w) || dynamic_cast<TMemo *>(w) || dynamic_cast<TDBMemo *>(w)
           || dynamic_cast<TDateTimePicker *>(w);
}

bool comFiltros(QWidget *w)
{
    // Only plain and data-aware edits take the key filter; a masked edit or combo box never gets
    // one.
    return dynamic_cast<TEdit *>(w) || dynamic_cast<TDBEdit *>(w);
}

void habilita(const QList<QWidget *> &controles, bool habilitar, TColor cor, bool pinta)
{
    // A control being switched off is painted clBtnFace, whatever colour was passed.
    if (!habilitar)
        cor = clBtnFace;
    for (QWidget *w : controles) {
        if (!w)
            continue;
        // Only plain and masked edits are painted; every other type keeps its colour.
        if (pinta && (dynamic_cast<TEdit *>(w) || dynamic_cast<TMaskEdit *>(w)))
            dynamic_cast<TControl *>(w)->SetColor(cor);
        // Data-aware edit, grid, check box and memo become read-only and stay enabled; everything
        // else is enabled or disabled.
        if (auto *e = dynamic_cast<TDBEdit *>(w))
            e->SetReadOnly(!habilitar);
        else if (auto *g = dynamic_cast<TDBGrid *>(w))
            g->SetReadOnly(!habilitar);
        else if (auto *c = dynamic_cast<TDBCheckBox *>(w))
            c->SetReadOnly(!habilitar);
        else if (auto *m = dynamic_cast<TDBMemo *>(w))
            m->SetReadOnly(!habilitar);
        else
            w->setEnabled(habilitar);
    }
}

} // namespace tcompctrl

TCompCtrl::TCompCtrl(QWidget *control) : QObject(control), m_control(dynamic_cast<TWinControl *>(control))
{
    // A screen's own OnEnter or OnExit is kept; only an empty handler is filled.
    if (!m_control || !tcompctrl::comCores(control))
        return;
    if (!m_control->OnEnter)
        m_control->OnEnter = [](TObject *s) { EntraCampo(s); };
    if (!m_control->OnExit)
        m_control->OnExit = [](TObject *s) { SaiCampo(s); };
}

TCompCtrl *TCompCtrl::AceitarNumeros()
{
    instalaFiltro();
    m_numeros = true;
    return this;
}

TCompCtrl *TCompCtrl::AceitarDigitos()
{
    instalaFiltro();
    m_digitos = true;
    return this;
}

TCompCtrl *TCompCtrl::AceitarMaiusculasSemAcento()
{
    instalaFiltro();
    m_maiusculas = true;
    return this;
}

TCompCtrl *TCompCtrl::AceitarLetras()
{
    instalaFiltro();
    m_letras = true;
    return this;
}

void TCompCtrl::instalaFiltro()
{
    // Installed at most once, and never over an OnKeyPress the screen set; then the Aceitar flags
    // are recorded but never read.
    if (m_filtroInstalado || !m_control || !tcompctrl::comFiltros(m_control->Widget()) || m_control->OnKeyPress)
        return;
    m_control->OnKeyPress = [this](TObject *, QChar &key) { filtra(key); };
    m_filtroInstalado = true;
}

void TCompCtrl::filtra(QChar &key)
{
    // Each rule that is switched on acts on the same key in turn: numbers, digits, accents,
    // letters.
    if (m_numeros) {
        auto *edit = dynamic_cast<kv::EditBase *>(m_control);
        FiltraValor(key, edit ? edit->Text() : QString(), false, false);
    }
    if (m_digitos)
        SoNumero(key);
    if (m_maiusculas)
        TiraAcento(key);
    if (m_letras)
        SoLetras(key);
}

void HabilitarControles(const QList<QWidget *> &controles, bool habilitar, TColor cor)
{
    tcompctrl::habilita(controles, habilitar, cor, true);
}

void HabilitarControlesSemCor(const QList<QWidget *> &controles, bool habilitar)
{
    // The colour is ignored, since painting is off.
    tcompctrl::habilita(controles, habilitar, clWhite, false);
}
