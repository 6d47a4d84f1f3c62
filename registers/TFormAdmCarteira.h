#pragma once
// Customer portfolio administration ("Administração de Clientes"): selects
// customers by many criteria with their sales figures and representatives,
// lets the user mark some or all and applies one set of changes to every
// marked customer at once, the tool that moves customers between
// representatives' portfolios. The apply runs in one transaction: every
// marked customer changes, or none does.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QVariantList>

#include <memory>

class QProgressBar;
class TBitBtn;
class TCheckBox;
class TCriadorLookup;
class TDateTimePicker;
class TDBGrid;
class TEdit;
class TFrameValorMinMax;
class TGridCustomizado;
class TPageControl;
class TRadioGroup;
class TStatusBar;
class TTabSheet;
class TToolBar;
class TToolButton;

namespace kv {
struct AplicacaoCarteira;
}

class TFormAdmCarteira : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormAdmCarteira(QWidget *parent = nullptr);
    ~TFormAdmCarteira() override;

    TToolBar *ToolBar1;
    TToolButton *tbSelecionar, *tbExportar, *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabFiltro, *TabClientes, *TabAplicar;
    TStatusBar *StatusBar1;

    // "Filtro".
    TRadioGroup *RGSituacao;  // "Todos", "Ativo", "Inativo", "Bloqueado"
    TEdit *EditFLocCod, *EditFAvCod, *EditFLpCod, *EditFSupCod, *EditFRcaCod, *EditFRcaDes, *EditFRcaAltCod, *EditFUF,
        *EditFMunCod, *EditFRaCod, *EditFCgCod, *EditFPromCod, *EditFCliCod, *EditFCartCod;
    TRadioGroup *RGEndereco;  // "Endereço de Cadastro", "Endereço de Entrega"
    TCheckBox *CBQualquerData;
    TDateTimePicker *DTPIni, *DTPFim;
    TFrameValorMinMax *FrameAnimais, *FrameAcumulado;
    TEdit *EditBusca;
    TRadioGroup *RGCampo;      // "Razão", "Fantasia", "CNPJ/CPF"
    TRadioGroup *RGTipoPessoa; // "Todos", "CPF (Pessoa Física)", "CNPJ (Pessoa Jurídica)"
    TRadioGroup *RGSemVenda;   // "Todos", "Sim", "Não"
    TRadioGroup *RGOrdem;
    TCheckBox *CBCrescente;
    TEdit *EditLimite;

    // "Clientes": the list with its marks and the current customer's
    // representatives.
    TQuery QueryCli;
    TDataSource DsCli;
    TDBGrid *DBGridCli;
    TQuery QueryVendedores;
    TDataSource DsVendedores;
    TDBGrid *DBGridVendedores;

    // "Aplicar".
    TEdit *EditALocCod, *EditARotaCod, *EditAAvCod, *EditARcaCod, *EditACgCod, *EditARaCod, *EditAPromCod,
        *EditACartCod, *EditALpCod, *EditALpDes, *EditATCCod, *EditARcaAltCod;
    TBitBtn *bbALp;
    TCheckBox *CBApagarProm, *CBApagarLp, *CBApagarTC, *CBApagarRcaAlt, *CBInativar;
    TEdit *EditAVlMinBol, *EditAVlMinPed, *EditALimite, *EditAPercBonif, *EditAPercFin;
    TRadioGroup *RGTipoPercFin;  // "Nota", "Produtos"
    TBitBtn *bbAplicar;
    QProgressBar *Prgss;

    TGridCustomizado *Grade() const { return m_grade.get(); }

    void tbSelecionarClick(TObject *Sender);
    void bbAplicarClick(TObject *Sender);
    void tbImprimirClick(TObject *Sender);
    void tbExportarClick(TObject *Sender);
    // The selection's statement, its values bound in order.
    QString SqlSelecao(QVariantList &valores) const;
    // The changes the apply tab holds.
    kv::AplicacaoCarteira Aplicacao() const;

private:
    QList<int> marcados() const;

    std::unique_ptr<TGridCustomizado> m_grade;
    TCriadorLookup *m_lookupRca = nullptr;
};

extern TFormAdmCarteira *FormAdmCarteira;
