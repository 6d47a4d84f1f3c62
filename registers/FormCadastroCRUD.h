#pragma once
// The CRUD screen of a small register over its own data module: new, alter
// and save through the controller (a refused save shown as a warning), the
// search dialog, the listing, the deletion confirmation and the code panel.
// A screen names its module, its description and its statements, and lays
// out its own controls on Painel.

#include "core/TFormCRUD.h"

#include <QString>

#include <functional>

class TBitBtn;
class TDBEdit;
class TEdit;
class TPageControl;
class TPanel;
class TTabSheet;
class TWinControl;

namespace kv {

class ModuloCadastroSimples;

struct TextosCadastroCRUD {
    QString campoDescricao;   // named on deletion
    QString entidade;         // "a Marca"
    QString sqlBusca;
    QString tituloListagem;
    QString sqlListagem;
};

class FormCadastroCRUD : public TFormCRUD
{
    Q_OBJECT
public:
    explicit FormCadastroCRUD(QWidget *parent = nullptr);
    ~FormCadastroCRUD() override;

    TPanel *PanelCodigo;
    TPanel *Painel;
    // Created with the form's data source; owned by the form.
    ModuloCadastroSimples *Modulo = nullptr;

    TDataSource *CriarDataSource() override;

    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);

protected:
    // Creates the module (owned by the form) and binds the controls to its
    // data source.
    virtual ModuloCadastroSimples *CriarModulo() = 0;
    // The banner panel above the fields ("PanelTitulo").
    TPanel *CriaTitulo(const QString &banner);
    // A page control filling the form ("PageControl1") whose first tab
    // (named `nomeAba`) holds Painel, the fields; the screen adds its other
    // tabs after it.
    TPageControl *CriaPaginas(const char *nomeAba, const QString &titulo, TTabSheet *&aba);
    // A data-aware edit of the screen's data source bound to the field.
    TDBEdit *EditRotulado(const QString &campo, int x, int y, int largura, const QString &rotulo);
    // A read-only edit on Painel that a lookup fills with a description.
    TEdit *EditDescricao(const char *nome, int x, int y, int largura);
    // A lookup's list button on Painel, its hint naming the list.
    TBitBtn *BotaoLista(const char *nome, const char *dica, int x, int y);
    // Posts and applies the row inside one transaction owned by the form,
    // `antes` running first inside it and `depois` after the apply (rows the
    // save writes beside it). A refusal or a failed apply is shown as a
    // warning and leaves the row as typed, or pending, for the user to
    // correct and save again.
    void GravaEmTransacao(const std::function<void()> &antes = {}, const std::function<void()> &depois = {});
    TextosCadastroCRUD Textos;
    // Focused after a search.
    TWinControl *FocoBusca = nullptr;
};

} // namespace kv
