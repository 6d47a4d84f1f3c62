#pragma once
// A screen that consults, inserts or alters one record at a time. Its state
// follows its dataset; the toolbar buttons (found by name) and the status
// bar follow its state and the user's rights on the routine; Esc gives up an
// edit after asking, and closing while editing asks whether to save.
//
// A screen supplies its controller (CriarControle) and says whether it shows
// a record (RegistroInformado); dataset screens derive from TFormCRUDDataSet,
// which does both.

#include "core/TControleCRUD.h"
#include "core/TFormBaseEstado.h"

#include <memory>

class TFormBaseCRUD : public TFormBaseEstado
{
    Q_OBJECT
public:
    explicit TFormBaseCRUD(QWidget *parent = nullptr);
    ~TFormBaseCRUD() override;

    TEstadoCRUD EstadoCRUD1;
    TEstadoTela estadoAtual = tetConsulta;
    // The user's rights on the routine, read at creation.
    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    // Owned by the form; null before the form's creation handler ran.
    TControleCRUD *Controle() const { return m_controle.get(); }

    // The state, the buttons, the status bar, then aoMudarDeEstado.
    void MudarEstado(TEstadoTela novoEstado) override;
    // Esc: closes while consulting; while editing asks "Deseja realmente
    // desistir da operação?" and cancels on Yes.
    virtual void Desistir();
    virtual bool RegistroInformado() = 0;
    virtual std::unique_ptr<TControleCRUD> CriarControle() = 0;

    // Inserting also clears every plain edit and resets every plain combo
    // box of the form (search texts included; data-aware ones are left).
    void EntrarInclusao();
    void EntrarAlteracao();
    void EntrarConsulta();
    void LimparCampos();
    void HabilitarBotoes(TEstadoTela estado);
    void MostrarEstado(TEstadoTela estado);
    // While editing, asks whether to save before leaving: Cancel, or a save
    // that failed and left the screen editing, refuses the close (silent
    // abort); Yes runs the screen's save ("tbGravar") and answers True, No
    // discards the changes and closes the dataset.
    bool PerguntarSalvar();

    void FormCreate(TObject *Sender);
    void FormKeyDown(TObject *Sender, quint16 &Key, TShiftState Shift);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbSairClick(TObject *Sender);
    void tbAjudaClick(TObject *Sender);

private:
    std::unique_ptr<TControleCRUD> m_controle;
};
