#pragma once
// What the counter data module keeps while it builds one note from the rows
// of its statement, and the readers of those rows; shared by the note and
// item steps of TDMNFe.

#include "dfe/core/DecimalFixo.h"

#include <QString>

class TCOFINS;
class TenderEmit;
class TDataSet;
class TNFe;
class TPIS;

namespace kv::nfe::montagem {

struct Acumuladores {
    TNFe *nfe = nullptr;
    bool criaReceber = false;
    QString tipoCobranca;

    DecimalFixo vProd, vFrete, vDesc, vIPI, vPIS, vCOFINS, vOutro, vNF;
    DecimalFixo pesoBruto, pesoLiquido;
    int volumes = 0;

    int modFrete = 0;
    QString transpCNPJ, transpNome, transpEndereco, transpMunicipio, transpUF, transpIE;
    QString veiPlaca, veiRNTC, veiUF;
    QString motNome, motCPF;

    // The additional-information values, overwritten by every row.
    QString carregamento, fantasia, rcaNome, rcaCelular, pedido, plano, pedidoCliente, observacao;

    // The invoice's collection type: its kind (tctipo) and description,
    // empty when the invoice names none.
    QString tipoPagamento, descricaoPagamento;
};

QString Texto(TDataSet *Q, const char *coluna);
int Inteiro(TDataSet *Q, const char *coluna);
DecimalFixo Fixo(TDataSet *Q, const char *coluna);
// Not empty, "." nor "0": the statement's way of saying "none".
bool ValorValido(const QString &valor);

// The note's one payment, from the kind of the invoice's collection type and
// its description, for the note's indPag and total (both set before).
void PreenchePagamento(TNFe &nfe, const QString &tipo, const QString &descricao);

// The issuer's or the recipient's address from the row's columns of that
// prefix ("emi_", "dest_"): texts without accents, the phone as area code
// and number, the CEP's digits as a number (0 when none).
void PreencheEndereco(TDataSet *Q, const char *prefixo, TenderEmit &e);

// The note's series: the NF-e knows only numbers, and the key is made of
// it. A series that is no number raises, naming it and the invoice number.
int SerieNumerica(const QString &serie, int numero);

// One bill (cobr.dup) per remaining row of the instalments (numero,
// cprpgdvenc, cprpgv), their sum as the invoice's original and net value.
void AdicionaDuplicatas(TDataSet *Q, TNFe &n);

// The values of the PIS (pis_ columns) and COFINS (cofins_ columns) group
// of the row: base, rate and value for "Aliq", quantity, value per unit and
// value for "Qtde", none for any other group. The CST is the caller's.
void PreenchePIS(TDataSet *Q, const QString &grupo, TPIS &pis);
void PreencheCOFINS(TDataSet *Q, const QString &grupo, TCOFINS &cofins);

} // namespace kv::nfe::montagem
