#pragma once
// "Devolução para Fornecedor por Carregamento": the products of a loading
// (from its map file or typed by hand) are spread over the supplier's entry
// lines still returnable and saved as one return invoice per entry invoice.
// The rules live in DevolucaoFornecedor; the screen fills and reads its
// controls.

#include "core/TFormBase.h"
#include "purchasing/returns/DevolucaoFornecedor.h"

#include <functional>

class TBitBtn;
class TComboBox;
class TDataSource;
class TDateTimePicker;
class TEdit;
class TMemo;
class TPageControl;
class TPanel;
class TStringGrid;
class TTabSheet;
class TToolBar;
class TToolButton;

class TFormDevFornCar : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormDevFornCar(QWidget *parent = nullptr);
    ~TFormDevFornCar() override;

    TPanel *PanelTitulo;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbImprimir, *tbAjuda, *tbSair;
    TPageControl *PageControl1;
    TTabSheet *TabDevolucao, *TabItensCar, *TabImportar;
    TEdit *EditOpnf, *EditOpnfDes, *EditForn, *EditFornDes, *EditMotivo, *EditMotivoDes, *EditCarregamento;
    TEdit *EditTransp, *EditTranspDes, *EditVei, *EditVeiDes;
    TBitBtn *bbOpnf, *bbForn, *bbMotivo, *bbTransp, *bbVei;
    TDateTimePicker *DTSaida;
    TComboBox *ComboModelo, *ComboTipoFrete;
    TMemo *MemoObs;
    TStringGrid *GridCab, *GridItens, *GridMapa;
    TBitBtn *bbCapturarXML, *bbInserirManual;
    TMemo *MemoCritica;

    // The file dialog of "Capturar XML": the file chosen or empty.
    std::function<QString()> EscolheArquivoMapa;

    void tbNovoClick();
    void tbGravarClick();
    void bbCapturarXMLClick();
    void bbInserirManualClick();
    // Esc: closes when idle, else asks and returns to idle.
    void Desistir();
    // The entry invoice chosen under "Cabeçalho".
    void MostraItensDaNota(int linha);

    bool Trabalhando() const { return m_trabalhando; }
    const kv::DistribuicaoDevolucao &Distribuicao() const { return m_dist; }
    const QList<kv::ItemCarregamento> &Carregamento() const { return m_carregamento; }

private:
    void habilita();
    void limpa();
    void distribui();
    void mostraListas();
    // A code field left with a changed code: refused once lines exist.
    void saiCodigo(TEdit *codigo, const QList<QWidget *> &alvos, const QString &porCodigo, const QString &busca,
                   QString &lembrado, const QString &bloqueio);
    void buscaCodigo(TEdit *codigo, const QList<QWidget *> &alvos, const QString &busca, QString &lembrado,
                     const QString &bloqueio);
    void codigoAceito(TEdit *codigo);
    TDataSource *fonteLookup(TEdit *codigo) const;
    bool exigeCabecalho();

    bool m_trabalhando = false;
    QString m_opnf, m_forn, m_motivo, m_transp, m_vei;
    QList<kv::ItemCarregamento> m_carregamento;
    kv::DistribuicaoDevolucao m_dist;
};

extern TFormDevFornCar *FormDevFornCar;
