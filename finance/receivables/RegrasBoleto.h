#pragma once
// The rules of a bank-slip configuration (table boleto) and of the bank's
// return occurrences (table boleto_ocorrencia), which every configuration of
// the same bank shares: the check of an occurrence typed on the screen, how
// it is stored in the list, and the save of the configuration with its
// occurrences in one transaction.

#include <QString>

#include <optional>

class TDataSet;
class TQuery;

namespace kv {

// An occurrence as typed into the screen's entry edits.
struct OcorrenciaDigitada {
    QString ocorrencia;
    QString carteira;
    QString descricao;
    // The system's own portfolio (carteiras.cart_codigo) given to the document.
    QString carteiraSistema;
    QString baixa;
    QString status;
    QString lancaCaixa;
};

// The edits of an occurrence, in the order they are checked.
enum class CampoOcorrencia { Ocorrencia, Carteira, Descricao, CarteiraSistema, Baixa, Status, LancaCaixa };

struct RecusaOcorrencia {
    CampoOcorrencia campo;
    QString mensagem;
};

// The first check the occurrence fails, with its warning; none when it may
// be stored. An occurrence that writes the document off ("Baixa Doc?" 'S')
// sets the status 'BA' whatever was typed.
std::optional<RecusaOcorrencia> ConfereOcorrencia(OcorrenciaDigitada &o);

// The occurrence into the list of the bank: the row with the same
// occurrence and portfolio is edited, or a new one inserted; posted to the
// list's cache.
void GuardaOcorrencia(TDataSet *ocorrencias, int banco, const OcorrenciaDigitada &o);

// Whether the list has a row with that occurrence and portfolio (the list
// moves to it).
bool LocalizaOcorrencia(TDataSet *ocorrencias, const QString &ocorrencia, const QString &carteira);

// After the configuration's post: in one transaction owned by `dono`, the
// configuration and the pending occurrences are applied, the occurrences
// of a new configuration taking its bank code first; then both caches are
// committed. On failure nothing is written, both stay pending and the error
// is raised again.
void GravaBoleto(TQuery &boleto, TQuery &ocorrencias, bool novo, const void *dono);

} // namespace kv
