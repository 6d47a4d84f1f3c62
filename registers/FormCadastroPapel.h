#pragma once
// The registers of the partner roles kept by the sales data module
// (drivers, supervisors, promoters): the partner row is the central data
// module's shared partner dataset, the role row the module's role dataset.
// While one is open it announces itself as that kind of partner register,
// so the shared partner save writes its role row in the same transaction,
// and serves the role dataset, so the module's handlers draw its toolbar
// and descriptions. Deleting removes only the role row, after the role's
// usage checks.

#include "core/RegistroParceiro.h"
#include "core/TCriadorSQL.h"
#include "core/TFormBase.h"

#include <QList>
#include <QPair>
#include <QStringList>

#include <functional>

class TBitBtn;
class TDBEdit;
class TDataSet;
class TDataSource;
class TEdit;
class TPageControl;
class TPanel;
class TRadioGroup;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {

// What tells one role register from another.
struct MembroCadastroPapel {
    CadastroParceiro cadastro;
    const char *nome;         // the form's object name
    QString caption;
    QString cabecalho;
    TDataSource *papel;
    const char *chave;        // the role row's key column
    const char *categoria;    // its representative category column
    // Usage checks in order (statement with the key as :0, refusal shown as
    // information); the first that finds a row refuses the deletion.
    QList<QPair<QString, QString>> usos;
    QString entidade;         // confirmation subject
    QString sqlBusca;
    QString tituloListagem;
    QString sqlListagem;
    QString sqlBuscaMunicipio;
    // The situation group is bound to parsit; otherwise the form writes it
    // from the group at the save.
    bool situacaoLigada = true;
    // Partner fields the role requires besides name, document, trade name
    // and municipality (column, label).
    QList<QPair<QString, QString>> obrigatorios;
};

class FormCadastroPapel : public TFormBase
{
    Q_OBJECT
public:
    FormCadastroPapel(QWidget *parent, MembroCadastroPapel membro);
    ~FormCadastroPapel() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo;
    TToolButton *tbAlterar;
    TToolButton *tbGravar;
    TToolButton *tbExcluir;
    TToolButton *tbBuscar;
    TToolButton *tbListagem;
    TToolButton *tbAjuda;
    TToolButton *tbSair;
    TPanel *PanelCodigo;
    TPageControl *PageControl1;
    TTabSheet *TabCadastro;
    TDBEdit *DBEditParDes;
    TDBEdit *DBEditParCNPJCPF;
    TDBEdit *DBEditMunCod;
    TEdit *EditMunDes;
    TEdit *EditMunUf;
    TBitBtn *bbCidade;
    TDBEdit *DBEditCR;
    TEdit *EditCRDes;
    TBitBtn *bbCR;
    TDBEdit *DBEditParEmail;
    TRadioGroup *RGSituacao;

    bool PodeIncluir = false;
    bool PodeAlterar = false;
    bool PodeExcluir = false;

    TDataSource *Papel() const { return m_membro.papel; }
    TDataSet *Parceiro() const;
    const MembroCadastroPapel &Membro() const { return m_membro; }

    void FormCreate(TObject *Sender);
    void FormShow(TObject *Sender);
    void FormClose(TObject *Sender, TCloseAction &Action);
    void tbNovoClick(TObject *Sender);
    void tbAlterarClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbExcluirClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbListagemClick(TObject *Sender);

protected:
    // After the module's own steps: the role's extras on a state change and
    // on a row shown.
    virtual void MudouEstado(bool editando);
    virtual void MostrouRegistro();
    // Before the partner is posted: what the role writes into it.
    virtual void AntesDeGravar();
    // A partner edit with its label above it, on the register tab.
    TDBEdit *EditParceiro(const char *nome, const char *coluna, const QString &rotulo, int x, int y, int largura,
                          int tamanho);
    // A role edit with its label above it, on the register tab.
    TDBEdit *EditPapel(const char *nome, const char *coluna, const QString &rotulo, int x, int y, int largura,
                       int tamanho);

private:
    void retira();
    TProvedorSQL provedor() const;

    MembroCadastroPapel m_membro;
    std::function<void(TDataSource *)> m_estadoModulo;
    std::function<void(TDataSet *)> m_rolagemModulo;
};

} // namespace kv
