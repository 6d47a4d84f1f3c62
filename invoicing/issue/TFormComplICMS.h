#pragma once
// "Complemento de Nota Fiscal": an invoice that adds ICMS, ICMS ST or DIFAL
// amounts to an earlier invoice (the base invoice) without moving goods.
// The user chooses the kind (exit: issued by the company; entry: issued by
// a supplier), the complement operation and the base invoice, whose items
// are copied; the amounts are typed on the items (or read from the
// supplier's NF-e XML for an entry) and the save writes the complement with
// only the items that changed.

#include "core/TFormBase.h"
#include "platform/db/TDataSource.h"
#include "platform/db/TQuery.h"

#include <QMap>
#include <QVariantMap>

#include <memory>

class TBitBtn;
class TButton;
class TDBGrid;
class TEdit;
class TGroupBox;
class TLabel;
class TMemo;
class TPageControl;
class TPanel;
class TTabSheet;
class TToolBar;
class TToolButton;
class TWizardPageControl;

namespace kv {
struct Complemento;
struct LinhaXMLComplemento;
}

class TFormComplICMS : public TFormBase
{
    Q_OBJECT
public:
    explicit TFormComplICMS(QWidget *parent = nullptr);
    ~TFormComplICMS() override;

    TPanel *PanelTitulo;
    TPageControl *PageControl1;
    TTabSheet *TSTipoNota, *TSNotaFiscal;
    TButton *bbSaida, *bbEntrada;
    TToolBar *ToolBar1;
    TToolButton *tbNovo, *tbGravar, *tbBuscar, *tbImportarXML, *tbSair;
    TGroupBox *GBNotaFiscal, *GBNotaBase, *GBComplemento;
    TEdit *DBEdit1, *EditOpNFDes;
    TBitBtn *bbOpNF;
    TEdit *DBEdit22, *DBEdit23;
    TBitBtn *bbLnf;
    TLabel *LabelParceiro;
    TEdit *DBEditParCod, *EditParDes, *EditParFan;
    TEdit *DBEditNFComplNum, *DBEditNFComplSerie;
    // The header totals of an imported XML, by invoice column: for the user
    // to compare with the items; the save recomputes the stored totals.
    QMap<QString, TEdit *> EditTotaisXML;
    TMemo *Mnfobs;
    TDBGrid *DBGridNFEntr;

    // The complement found by Buscar.
    TQuery QueryNF;
    TDataSource DsNF;
    // Its items: the base invoice's while a complement is typed, the stored
    // ones otherwise.
    TQuery QueryNFI;
    TDataSource DsNFI;

    quint8 TipoComplemento = 1;  // 1 exit, 0 entry
    bool BloqueiaItens = true;
    bool PodeIncluir = false, PodeAlterar = false, PodeExcluir = false;
    int Nota = 0;  // the stored complement shown

    bool Inserindo() const { return m_inserindo; }
    int NotaBase() const { return m_base; }

    void DefinirTipoComplemento(quint8 tipo);
    void tbNovoClick(TObject *Sender);
    void tbGravarClick(TObject *Sender);
    void tbBuscarClick(TObject *Sender);
    void tbImportarXMLClick(TObject *Sender);
    void bbLnfClick(TObject *Sender);
    void SelecionaNotaBase();
    void CarregaParceiroNotaBase();
    void CopiaItensNotaBase();
    // Leaving a rate column of the row being edited recomputes its tax.
    void SaiColuna(int coluna);
    // Shows the stored complement.
    void MostraComplemento(int nfcod);
    // Reads the supplier's XML into the items and the header; false (with
    // the reasons in `log`) when it does not pass.
    bool ImportaXMLComplemento(const QString &arquivo, QList<kv::LinhaXMLComplemento> &log);
    // The complement as the screen holds it, for the save.
    kv::Complemento ComplementoDaTela();
    // The file dialog of the import (a test sets it).
    std::function<QString()> EscolheArquivoXML;

private:
    void botoes();
    // Names the complement's typed number in a refusal.
    QString rotuloNumero() const;
    void limpa();
    QString sqlBusca(quint8 tipo, bool parceiro) const;

    std::unique_ptr<TWizardPageControl> m_wizard;
    bool m_inserindo = false;
    int m_base = 0;
    QString m_operacao;  // the operation's code last applied
    QDateTime m_emissao, m_saida;
    QVariantMap m_nfe;   // access key and protocol read from the XML
    // The rows as copied from the base invoice, by product and packaging.
    QMap<QPair<int, int>, QVariantMap> m_originais;
};

extern TFormComplICMS *FormComplICMS;
