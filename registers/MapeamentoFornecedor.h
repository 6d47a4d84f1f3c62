#pragma once
// One tax parameter of the supplier register kept per code: a code that the
// supplier prints on its invoice (or one of its products) mapped to the code
// the company uses on its entry. Two code edits, each with its lookup and
// description, sit above the grid of the supplier's cached rows:
//   - the first code, once taken (typed and left, or chosen), is looked for
//     among the rows: an existing one may be brought into the edits to be
//     altered, deleted, or left alone;
//   - the row is written into the cache by the insert button, or, without
//     one, by Enter or the lookup in the second code;
//   - a double click on a row brings its codes back into the edits.
// Rows are written only while the supplier is being inserted or edited; the
// supplier's save stores them.

#include "core/TCriadorSQL.h"
#include "platform/ui/Controls.h"

#include <QObject>
#include <QPointer>
#include <QString>

#include <functional>

class QWidget;
class TButton;
class TCriadorLookup;
class TDBGrid;
class TDataSet;
class TEdit;

namespace kv {

struct DefinicaoMapeamento {
    // Null: the rows are the supplier's in every company.
    const char *colunaEmpresa;
    const char *colunaFornecedor;
    const char *colunaNota;
    const char *colunaEntrada;
    // The row's descriptions of the two codes (calculated fields).
    const char *campoDesNota;
    const char *campoDesEntrada;
    // Both codes stored as integers, else as the text typed.
    bool inteiro;
    // The warnings of the insert button for an empty first and second code;
    // null when there is no insert button.
    const char *faltaNota;
    const char *faltaEntrada;
};

// The edits and buttons of one mapping, made by the form.
struct ControlesMapeamento {
    QWidget *grupo;
    TEdit *nota;
    TEdit *notaDes;
    TButton *botaoNota;
    TEdit *entrada;
    TEdit *entradaDes;
    TButton *botaoEntrada;
    TButton *inserir; // null: the second code writes the row
    TDBGrid *grade;
};

class MapeamentoFornecedor : public QObject
{
public:
    // `editando` tells whether the supplier is being inserted or edited,
    // `fornecedor` gives its code (0 for a new one).
    MapeamentoFornecedor(const DefinicaoMapeamento &definicao, TDataSet *dados, const ControlesMapeamento &controles,
                         TProvedorSQL provedorNota, TProvedorSQL provedorEntrada, std::function<bool()> editando,
                         std::function<int()> fornecedor);
    ~MapeamentoFornecedor() override;

    const ControlesMapeamento &Controles() const { return c_; }

    // The insert button: checks both codes, then edits the row of the first
    // code or adds one, and clears the edits.
    void Inserir();
    // The first code was taken: the row it already has, if any, is offered.
    void VerificaExistente();
    // A grid row's codes into the edits.
    void CopiaLinha();
    void LimpaEdits();
    // Edits writable and buttons enabled only while the supplier is edited.
    void Habilita(bool editando);
    // The second code's edit has the focus (its Enter is its own).
    bool EntradaFocada() const;

private:
    void notaClick(TObject *Sender);
    void entradaClick(TObject *Sender);
    void entradaTecla(QChar &Key);
    bool gravaLinha(bool avisa);
    QVariant codigo(const TEdit *edit) const;
    QString sql(const TProvedorSQL &provedor, QWidget *edit, quint8 tipo) const;
    void focoFora(QWidget *antes, QWidget *agora);

    DefinicaoMapeamento d_;
    TDataSet *dados_;
    ControlesMapeamento c_;
    TProvedorSQL provedorNota_;
    TProvedorSQL provedorEntrada_;
    std::function<bool()> editando_;
    std::function<int()> fornecedor_;
    QPointer<TCriadorLookup> lookupNota_;
    QPointer<TCriadorLookup> lookupEntrada_;
};

} // namespace kv
