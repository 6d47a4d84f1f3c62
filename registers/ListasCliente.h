#pragma once
// The small lists a customer owns (bank references, credit protections,
// references, partners, collection types, special payment plans) are edited
// in place, each through a grid and an entry panel beside it:
//   - leaving the key control after typing a code that differs from the one
//     it held on entry runs its lookup; when the list already holds a row
//     with that key the user chooses to alter it (its values come into the
//     panel), delete it or leave it;
//   - double-clicking a row puts its key into the key control, as typing it;
//   - Enter in the panel's last control stores the panel: the checks run in
//     order, each a warning that focuses its control; the row with that key
//     is edited, or a new one inserted; the panel is cleared for the next.
// The rows stay in the list's cache until the customer is saved.

#include <QList>
#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QWidget;
class TCriadorLookup;
class TDBGrid;
class TDataSet;
class TDataSource;
class TField;

namespace kv {

class PainelListaCliente
{
public:
    // `codigo` is the key control; `colunaChave` the list's column it holds.
    // A lookup of the key control is made before the panel.
    PainelListaCliente(TDBGrid *grade, QWidget *codigo, const QString &colunaChave);
    ~PainelListaCliente();
    PainelListaCliente(const PainelListaCliente &) = delete;
    PainelListaCliente &operator=(const PainelListaCliente &) = delete;

    // The lookup of the key control: leaving it runs the lookup first.
    void DefinirLookup(TCriadorLookup *lookup);
    // A value control and its column. Edits convert their text by the
    // column's type (a date with an empty mask is NULL; an amount that is
    // not a number stops the store); other controls give their own `le` and
    // `mostra`.
    void AdicionarCampo(QWidget *controle, const QString &coluna, std::function<QVariant()> le = {},
                        std::function<void(const QVariant &)> mostra = {});
    // Controls cleared with the panel that hold no column (descriptions).
    void AdicionarLimpo(QWidget *controle);
    // The control whose Enter stores the panel.
    void DefinirGravar(QWidget *controle);
    // A check of the store, in the order added: `valido` false (by default,
    // an empty text) shows the message as a warning and focuses the control.
    void AdicionarChecagem(QWidget *controle, const QString &mensagem, std::function<bool()> valido = {});

    // The key of the key control's text (by default the text itself).
    std::function<QVariant(const QString &)> Chave;
    // After the panel's values went into the row, before it is posted
    // (stamps of the row).
    std::function<void(TDataSet *, bool novo)> OnPreencher;
    // Replaces the locate, edit or insert and post of a store.
    std::function<void()> OnGravarLinha;
    // After a store or a delete of the question (renumbering).
    std::function<void()> OnListaAlterada;
    // False: "Alterar" in the question keeps the panel as it is (the row has
    // nothing else to load).
    bool CarregaAoAlterar = true;

    void Gravar();
    void VerificarExistente();
    void CarregarLinha();
    // The current row's key and values into the panel.
    void CarregarValores();
    void Limpar();
    // Entry controls usable (editing the customer, and the right where the
    // list is guarded).
    void Habilitar(bool habilitado);
    // True while a store runs (the grid's scroll leaves the panel alone).
    bool Gravando() const { return m_gravando; }

    TDataSource *Fonte() const { return m_fonte; }
    TDataSet *Lista() const;
    QWidget *Codigo() const { return m_codigo; }
    QVariant ChaveDigitada() const;

private:
    struct Campo {
        QWidget *controle;
        QString coluna;
        std::function<QVariant()> le;
        std::function<void(const QVariant &)> mostra;
    };
    struct Checagem {
        QWidget *controle;
        QString mensagem;
        std::function<bool()> valido;
    };

    void copiaParaLinha(TDataSet *ds, const Campo &c);
    void mostraDaLinha(TDataSet *ds, const Campo &c);
    bool confere();

    TDBGrid *m_grade;
    TDataSource *m_fonte;
    QWidget *m_codigo;
    QString m_colunaChave;
    TCriadorLookup *m_lookup = nullptr;
    QWidget *m_gravar = nullptr;
    std::vector<Campo> m_campos;
    std::vector<Checagem> m_checagens;
    QList<QWidget *> m_limpos;
    bool m_gravando = false;
};

// Stores collection type `tipo` at sequence `sequencia` in the customer's
// list of collection types: another row holding that sequence moves one
// place towards where the stored type was (up when the type comes from
// further down, down otherwise; a new type counts as coming from 0), then
// the type is edited or inserted and the list renumbered 1, 2, 3 ... in the
// order of the sequences.
void GravaTipoCobranca(TDataSource *lista, int cliente, int tipo, int sequencia);

} // namespace kv
