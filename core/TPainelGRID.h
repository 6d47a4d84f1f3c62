#pragma once
// Rows of a detail grid typed into plain edits beside it: the key controls
// locate an existing row (the user may load, delete or leave it), Enter in
// the store control writes the row into the grid's dataset, the controls are
// cleared for the next row, and running totals of the rows follow.
//
//     painel = std::make_unique<TPainelGRID>(DBGrid1);
//     painel->DefinirLookup(lookupProduto);          // before the key field
//     painel->AdicionarCampo(q->FieldByName("procod"), EditPro, 0, 0);
//     painel->AdicionarCampo(q->FieldByName("qtde"), EditQtde, 2, 0);
//     painel->AdicionarTotal(q->FieldByName("qtde"), 0);
//     painel->OnTotais = [this](const TCatalogoCampo &c) { ... };

#include "core/TGerenciadorTotais.h"
#include "platform/ui/Controls.h"

#include <QString>
#include <QVariant>

#include <functional>
#include <vector>

class QWidget;
class TCriadorLookup;
class TDBGrid;
class TDataSource;
class TField;

class TPainelCampo
{
public:
    enum Tipo : quint8 { Chave = 0, Gravar = 2 };

    QWidget *Controle;
    TField *Campo;
    quint8 Tipo;   // 0 key field; 2 the control whose Enter stores; other: a value
    quint8 Manter; // set: the control keeps its text after a row is stored
};

class TPainelGRID
{
public:
    // Takes the grid's data source; an unassigned double-click of the grid
    // loads the current row's keys into the key controls.
    explicit TPainelGRID(TDBGrid *grade);
    ~TPainelGRID();
    TPainelGRID(const TPainelGRID &) = delete;
    TPainelGRID &operator=(const TPainelGRID &) = delete;

    void AdicionarCampo(TField *campo, QWidget *controle, quint8 tipo, quint8 manter);
    // The lookup of the key code: leaving its code edit runs the lookup and,
    // when it took a row, the existing-row check.
    void DefinirLookup(TCriadorLookup *lookup);
    TCampoTotal *AdicionarTotal(TField *campo, int tipo);
    TGerenciadorTotais &Totais() { return m_totais; }

    void GravarLinha();
    void VerificarExistente();
    // The grid's current row's keys into the key controls, left as if typed.
    void CarregarLinha();

    std::function<void(const TCatalogoCampo &)> OnTotais;
    std::function<void()> OnAntesGravar;

private:
    QString nomesChave() const;
    QVariant valoresChave() const;
    void copiaParaCampo(const TPainelCampo &pc);
    void carregaControle(const TPainelCampo &pc);
    void limpaControles();
    void avisaTotais();
    QWidget *primeiraChave() const;
    void saidaChave(TObject *Sender);

    std::vector<TPainelCampo> m_campos;
    int m_gravar = -1;  // index of the store control in m_campos
    TDataSource *m_fonte;
    TCriadorLookup *m_lookup = nullptr;
    TDBGrid *m_grade;
    int m_chaves = 0;
    TGerenciadorTotais m_totais;
};
