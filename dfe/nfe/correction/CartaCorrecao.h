#pragma once
// The corrections of a correction letter and its save. A letter is only
// recorded here: its rows are the hand-over to whatever transmits it, and the
// corrected values are applied to the invoice, its items and the register.

#include <QString>
#include <QVariantList>

#include <vector>

namespace kv::nfe {

// Goods invoices (nf/nfi) or service notes (serv/servi).
enum class TipoNotaCarta { Mercadoria, Servico };

// Current and new texts of one header field; an empty new text means "no
// correction".
struct ParCampo {
    QString atual;
    QString novo;
};

struct CabecalhoCarta {
    ParCampo endereco, bairro, cep, fone;
    // "C" or "F"; the new one empty when no freight type was chosen.
    QString freteAtual, freteNovo;
    ParCampo razao, fantasia, obs;
};

struct ItemCarta {
    int procod = 0;
    int uvecod = 0;
    int cfopAtual = 0;
    int cfopNovo = 0;  // 0: no correction
    QString cstAtual;
    QString cstNovo;   // empty: no correction
};

// One corrected field: the nfccei row and the statement that applies it.
struct Correcao {
    QString item;       // kind, e.g. "ENDERECO_DESTINATARIO"
    QString itemDes;    // "cliente", "nf", "nfi" or "serv"
    int itemCod = 0;    // partner, invoice or product
    QString anterior;
    QString atual;
    QString descricao;  // prefix + before + " leia-se: " + new
    QString sqlAplica;  // the update of the corrected column
    QVariantList paramsAplica;
};

struct DadosCarta {
    TipoNotaCarta tipo = TipoNotaCarta::Mercadoria;
    int notaCod = 0;      // nf.nfcod or serv.servcod
    int parceiro = 0;     // the invoice's partner
    bool cliente = false; // the partner has a cli row
    CabecalhoCarta cabecalho;
    std::vector<ItemCarta> itens;
};

// The corrections in the order they are numbered. Throws Exception when a
// CST to compare is not a whole number.
std::vector<Correcao> GeraCorrecoes(const DadosCarta &dados);

// The note's partner and whether it has a customer row. False when the note
// is not found.
bool LeParceiroNota(DadosCarta &dados);
// LeParceiroNota, then the current texts a letter starts from: the
// customer's delivery address (the partner's own address when it is not a
// customer), name, trade name, observation and freight type ("C", else "F").
bool CarregaValoresAtuais(DadosCarta &dados);

// Empties every new value (the freight to its blank entry), then carries the
// note's last letter forward: its corrections come back as new values over
// the values from before it, so saving repeats them. Name and trade name are
// not carried. An item correction goes to the first item row of its product.
// Returns false when the note has no letter yet.
bool CarregaUltimaCarta(DadosCarta &dados);

// Saves the letter in one transaction on the application's database: applies
// every correction, draws the letter key, numbers the letter within its note
// (after locking the note's row, so two workstations never share a number)
// and writes nfcce and nfccei. Any error rolls everything back and is
// rethrown. Returns the letter key.
int GravaCarta(const DadosCarta &dados);

// Prints the letters of the note through the report runner: nothing when no
// note is shown (code 0). Raises the runner's "not available" message while
// no runner is registered; the saved letter is untouched either way.
void ImprimeCarta(TipoNotaCarta tipo, int notaCod);

} // namespace kv::nfe
