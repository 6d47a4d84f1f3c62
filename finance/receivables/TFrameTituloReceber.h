#pragma once
// The title entry both receivables screens share: the header of the title
// with its lookups, "Qt.Parcelas" that generates the instalments through
// "Dividir Parcelas", the instalment panel with its grid, and the shares'
// grid with its totals. It reads and fills controls and calls its
// TLancamentoReceber; the screen around it owns the toolbar and the saves.

#include "finance/receivables/LancamentoReceber.h"
#include "platform/ui/Forms.h"

#include "core/TCriadorSQL.h"

#include <memory>

class TBitBtn;
class TCriadorLookupGrid;
class TDBEdit;
class TDBGrid;
class TEdit;
class TLabel;
class TMaskEdit;
class TPageControl;
class TPanel;
class TTabSheet;

class TFrameTituloReceber : public TFrame
{
    Q_OBJECT
public:
    TFrameTituloReceber(QWidget *parent, TLancamentoReceber *lancamento);
    ~TFrameTituloReceber() override;

    TLancamentoReceber *Lancamento;
    // A launched due date before today is put to the user.
    bool PerguntaVencimentoPassado = true;

    TPanel *PanelCodigo, *PanelRCA;
    TDBEdit *DBEditEmp, *DBEditPar, *DBEditConta, *DBEditCC, *DBEditRCA, *DBEditDLan, *DBEditDEmi, *DBEditVT,
        *DBEditTipo, *DBEditDocNum, *DBEditSerie, *DBEditNotaFiscal, *DBEditObs;
    TEdit *EditEmpDes, *EditParDes, *EditParFan, *EditContaDes, *EditCCDes, *EditCartDes, *EditRCADes, *EditQtParc;
    TBitBtn *bbEmp, *bbPar, *bbConta, *bbCC, *bbRCA;
    TPageControl *PageControl2;
    TTabSheet *TabParcelas, *TabRateio;
    TEdit *EditParc, *EditValor, *EditTC, *EditTCDes;
    TMaskEdit *EditVenc, *EditComp;
    TBitBtn *bbTC;
    TDBGrid *DBGridParcelas, *DBGridRateio;
    TLabel *LabelTotalPerc, *LabelTotalValor;

    // "Novo": a new title, the focus on the company.
    void Novo();
    // "Excluir": refused while a document is written off, then asked.
    void Excluir();
    // "Imprimir": the report file over the title, its instalments and
    // shares; with no title, the information that there is nothing to print.
    void Imprime(const QString &arquivo, const QStringList &nomes, const QStringList &valores);
    void GerarParcelas();
    void LancarParcela();
    void ParcelaExistente();
    void LimpaPainel();
    // The title just loaded: descriptions, count, shares and their totals.
    void Atualiza();
    void TotalizarRateio();
    // The controls by the title's state.
    void Estado();
    // A code typed in the focused lookup field must exist before a save.
    void ConfereCodigoFocado(QWidget *foco);
    // Esc: the share or the title being edited, after its question; false
    // when nothing was being edited.
    bool Desiste();

private:
    QString m_parcelaEntrada;
    QString m_quantidadeEntrada;
    std::unique_ptr<TCriadorLookupGrid> m_lookupRateio;
};

namespace kv {

// The lookups of collection types (with their two markers) and of partners
// that the receivables screens share.
TProvedorSQL ProvedorCobrancaReceber();
TProvedorSQL ProvedorParceiroReceber();
// A typed whole number; 0 when empty; a text that is no whole number is
// refused (TextoParaInteiro), never read as 0.
int NumeroDigitado(const QString &texto);

} // namespace kv
