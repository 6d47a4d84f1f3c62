#pragma once
// The payment conditions and the payables of a goods entry, without the
// window: the checks of an instalment keyed on the tab "Condições de
// Pagamento", the instalment rows' own events, their renumbering by due
// date, and the save's steps that write the entry's payable and the payable
// of an other expense (through finance/payables).
//
// The instalment rows are the form's cached `cprpg` rows. The save writes
// them through LancaPagarEntrada, which also gives each its title key and
// label; the save then only marks the cache committed, it never applies it.

#include "core/RotinasDominio.h"
#include "platform/db/Decimal.h"

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QVariantList>

class TDataSet;
class TQuery;

namespace kv {

// The company's payables wait for authorisation (confusaautorizacaocpag).
bool PagarExigeAutorizacao(int empresa);

// The four fields of an instalment as the screen's edits hold them.
struct PainelParcelaEntrada {
    QString Parcela, Cobranca, Valor, Vencimento;
};

enum class CampoParcelaEntrada { Nenhum, Parcela, Cobranca, Valor, Vencimento };

class ParcelasEntrada
{
public:
    // The header and the instalment rows of the entry on screen; the rows
    // get their new-row values and their pre-post check here.
    ParcelasEntrada(TQuery &cabecalho, TQuery &parcelas);

    TQuery &Cabecalho;
    TQuery &Parcelas;
    PainelParcelaEntrada Painel;
    // The entry's payables wait for authorisation: read when an instalment
    // row is created; the save follows it.
    bool Autorizacao = false;
    // A due date in the past was accepted once for this entry.
    bool VencimentoPassadoAceito = false;
    CampoParcelaEntrada Foco = CampoParcelaEntrada::Nenhum;

    int Empresa() const;
    // The checks of Enter in the due date, in order, for the entry's
    // operation: each refusal shown, the focus set, false returned. The
    // empty value becomes "0" and the due date is normalised in the panel.
    bool ValidaParcela(const DadosOperacao &operacao, const QDate &hoje);
    // The rows again in due-date order, numbered 1, 2, 3 ..., when they are
    // not so already.
    void Renumera();
    // The sum of the instalments' values.
    Decimal Total() const;

    void ParcelasNewRecord(TDataSet *DataSet);
    void ParcelasBeforePost(TDataSet *DataSet);
};

// What the payables of an entry take from its header and the screen.
struct DadosPagarEntrada {
    int empresa = 0;
    int nfcod = 0;
    int parceiro = 0;     // nfparcod
    int numero = 0;       // nfnum
    QString serie;        // nfserie
    QDateTime emissao;    // nfdtemi
    QDateTime lancamento; // nfcadhorario
    int conta = 0;        // the header's management account
    int centroCusto = 0;  // the header's cost centre
    QDateTime momento;    // the moment of the save
    int funcionario = 0;  // the current user

    // The header's values; account, cost centre and moment from the screen.
    static DadosPagarEntrada DaNota(const TDataSet &nota, int conta, int centroCusto, const QDateTime &momento);
};

// The entry's payable ('CPF') from its instalment rows: the title, and each
// instalment with its key and its label "k / n"; unless payables need
// authorisation, each instalment's document with its link and history. With
// authorisation the title and its instalments are 'P' and get no document.
// Returns the title's key.
int LancaPagarEntrada(TDataSet &parcelas, const DadosPagarEntrada &d, bool autorizacao);
// The payable of the current expense row, whose operation creates payables:
// one instalment, always with its document, whatever the authorisation.
int LancaPagarDespesa(const TDataSet &despesa, const DadosPagarEntrada &d);

// The payables an entry's deletion takes, as a condition on `cpr` whose
// parameters are appended to `valores`: those naming the entry
// (`cprnfcod`), and, stored before payables named their entry, those naming
// none with the entry's own supplier, number and series (model 'NF') or one
// of its other expenses' (model 'OD'). Another payable of the same
// supplier, number and series (a goods entry's, another entry's expense) is
// not the entry's. The deletion's check and the deletion both ask it.
QString PagarDaEntrada(QVariantList &valores, int nfcod, int empresa);

} // namespace kv
