#pragma once
// The report filter screens. Each screen is a declaration of its block: the
// filters it shows (lookups, dates, checks, combos, radio groups), the
// report it runs and the parameters it sends; this base builds the face
// (title, "Filtros", "&Imprimir" and the format), creates the lookups and
// fills the combos on creation, and runs the report through the local
// viewer or hands the parameters to the print manager.
//
//     class TFormRelX : public TFormRelFiltro {
//         TFormRelX() : TFormRelFiltro("FormRelX", "Relatório X", "RELATÓRIO X  [v1]") {
//             Lookup("Emp", "Empresa", LookupEmpresa(), Multi);
//             Periodo("", "Período");
//         }
//         QString Relatorio() const override { return "kv_x"; }
//         void Parametros(ParametrosRelatorio &p) override {
//             p.Multi("P_EMP", "Emp").Data("P_DTDE", "Dti");
//         }
//     };

#include "core/TFormBase.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>

#include <functional>
#include <initializer_list>
#include <utility>
#include <memory>
#include <vector>

namespace kv {
class EditBase;
}

class QSpinBox;
class QWidget;
class TBitBtn;
class TCheckBox;
class TComboBox;
class TCriadorLookup;
class TCriadorLookUpDepartamentalizacao;
class TDateTimePicker;
class TEdit;
class TGroupBox;
class TLabel;
class TPanel;
class TRadioGroup;
class TRelatorioJasper;
class TFormRelFiltro;

// The two statements of a code filter: ":0" is the typed code (by code) or
// the search pattern (search).
struct SQLLookup {
    QString porCodigo;
    QString busca;
};

// The standard lookups of the screens.
SQLLookup LookupEmpresa();
SQLLookup LookupCliente();
SQLLookup LookupRepresentante();
SQLLookup LookupGrupoCliente();
SQLLookup LookupLocalidade();
SQLLookup LookupTipoCobranca();
SQLLookup LookupParceiro();
SQLLookup LookupCarteira();
SQLLookup LookupCarteiraClientes();
SQLLookup LookupFuncionarioBaixa();
SQLLookup LookupContaGerencial();
SQLLookup LookupFornecedor();
SQLLookup LookupRepresentanteAtivo();
SQLLookup LookupLocalidadeCurta();
SQLLookup LookupMunicipio();
// A state by its letters (the lookup takes letters).
SQLLookup LookupEstado();
SQLLookup LookupRota();
SQLLookup LookupAreaVenda();
SQLLookup LookupRamoAtividade();
SQLLookup LookupMarca();
SQLLookup LookupFamilia();
SQLLookup LookupAplicacao();
SQLLookup LookupProduto();
SQLLookup LookupProdutoReferencia();
SQLLookup LookupMotorista();
SQLLookup LookupDepartamento();
SQLLookup LookupCentroCusto();
// A vehicle by its plate (the lookup takes letters).
SQLLookup LookupVeiculo();
// The products the company buys (a product-per-supplier row of the company).
SQLLookup LookupProdutoCompradoEmpresa(qint64 empresa);
// Management accounts still in use, with their group in the search.
SQLLookup LookupContaAtiva();
// Any active partner that is a customer, supplier, representative,
// employee or promoter.
SQLLookup LookupParceiroAtivo();
SQLLookup LookupCaixa();
// Statements some screens share beside the standard ones: the customer
// group and the sales area with aligned columns, the family with titled
// columns, the active supervisor.
SQLLookup LookupGrupoClienteAlinhado();
SQLLookup LookupAreaVendaAlinhada();
SQLLookup LookupFamiliaRotulada();
SQLLookup LookupSupervisorAtivo();
// The supervisors, the representatives' categories, the suppliers that have
// product-per-supplier rows, the products with their packaging, the families
// that have products, the brands and the localities with titled columns.
SQLLookup LookupSupervisor();
SQLLookup LookupCategoriaVendedor();
SQLLookup LookupFornecedorProduto();
SQLLookup LookupProdutoEmbalagem();
SQLLookup LookupFamiliaProdutos();
SQLLookup LookupMarcaTitulada();
SQLLookup LookupLocalidadeTitulada();
// The brands of products in line at some company or without a stock row.
SQLLookup LookupMarcaEmLinhaOuSemEstoque();

// The three controls of a code filter, the code edit's left edge at x:
// EditX, its search button bbX and, unless left out, the read-only
// description EditXDes.
struct ControlesCodigo {
    TEdit *codigo;
    TBitBtn *botao;
    TEdit *descricao;
};
ControlesCodigo CriaControlesCodigo(QWidget *pai, const QString &filtro, int x, int y, bool comDescricao = true);

// The levels of the product classification.
enum class NivelDepartamento { Departamento, Secao, Categoria, Subcategoria };

// The statements of a level restricted by the codes of the levels above it
// (0 for a level left empty): each code above 0 narrows the level.
SQLLookup LookupNivelRestrito(NivelDepartamento nivel, qint64 departamento, qint64 secao = 0, qint64 categoria = 0);

// The statements of a section, category or subcategory narrowed by the text
// of the level just above it: an empty text accepts every row. The text goes
// into the statement as a quoted literal, so whatever it holds is compared
// as a value and never read as SQL.
SQLLookup LookupNivelPorSuperior(NivelDepartamento nivel, const QString &superior);

// A representative without the right to see other representatives' sales
// finds the filter fixed on himself: his code (the exit handler looks the
// name up), read-only, the search button disabled. Nothing changes for any
// other user.
void FixaRepresentanteDoUsuario(QWidget *codigo, QWidget *botao);

// The document statuses of the status filters: the items and, position by
// position, the code each sends ("0" for all).
QStringList ItensStatusDocumento();
QStringList CodigosStatusDocumento();
// The fixed list of collection-type codes, after "Todos".
QStringList CodigosTipoCobranca();

// The parameters of one run, in the order they are added, each kept with
// its kind so each route writes it its own way.
class ParametrosRelatorio
{
public:
    explicit ParametrosRelatorio(const TFormRelFiltro &tela) : m_tela(tela) {}

    // A text as given; on the print-manager route an empty one is "0" only
    // when ouZero is set (on the runner route it always is).
    ParametrosRelatorio &Valor(const QString &nome, const QString &texto, bool ouZero = false);
    ParametrosRelatorio &Inteiro(const QString &nome, qint64 valor);
    ParametrosRelatorio &DataValor(const QString &nome, const QDate &data);

    // The notation of the blocks, by control name. A code filter of whole
    // numbers (TFormRelFiltro::CodigoNumerico) goes as typed when it holds
    // one code or a list of them ("1,2") or a multi-selection's "VÁRIOS";
    // any other text ("12a", "1.000", "1,,2") raises as Numero does.
    ParametrosRelatorio &Texto(const QString &nome, const QString &controle, bool ouZero = false);
    // A code as a whole number: an empty field and a multi-selection's
    // "VÁRIOS" go as 0; any other text that is no whole number ("12a", "1,5")
    // raises TExcecaoEdit naming the field by its label, the field to focus.
    ParametrosRelatorio &Numero(const QString &nome, const QString &controle);
    ParametrosRelatorio &Data(const QString &nome, const QString &picker);
    ParametrosRelatorio &Flag(const QString &nome, const QString &check);
    ParametrosRelatorio &Indice(const QString &nome, const QString &escolha, int soma = 0);
    // The same index sent as a text.
    ParametrosRelatorio &IndiceTexto(const QString &nome, const QString &escolha, int soma = 0);
    ParametrosRelatorio &Multi(const QString &nome, const QString &codigo);
    ParametrosRelatorio &Empresa(const QString &nome);
    // The abbreviation when the box is ticked, else `senao`.
    ParametrosRelatorio &Sigla(const QString &nome, const QString &check, const QString &sigla,
                               const QString &senao = QStringLiteral("0"));
    // The code of the chosen item (combo or radio group), by its position;
    // none chosen gives "".
    ParametrosRelatorio &CodigoDoItem(const QString &nome, const QString &escolha, const QStringList &codigos);
    // The trimmed text after a prefix, sent even when the text is empty.
    ParametrosRelatorio &Prefixado(const QString &nome, const QString &prefixo, const QString &controle);
    // "%" + text + "%" for a pattern match, or "0" when the text is empty.
    ParametrosRelatorio &Padrao(const QString &nome, const QString &controle);
    ParametrosRelatorio &Usuario(const QString &nome);
    // "P_DEPP", "P_SECP", "P_CAT", "P_SCAT": the texts of the four levels
    // (EditDepp, EditSecp, EditCat, EditScat).
    ParametrosRelatorio &Departamentos(bool ouZero = false);
    // Several "text" parameters in a row: name and control, pair by pair.
    ParametrosRelatorio &Textos(std::initializer_list<std::pair<const char *, const char *>> pares,
                                bool ouZero = false);

    // Runner route: added to the request in order.
    void AplicaEm(TRelatorioJasper &relatorio) const;
    // Print-manager route: "nome=valor" joined by "&", or each followed by
    // "&" (the last one too) when asked.
    QString TextoGerenciador(bool separadorFinal = false) const;

private:
    int indiceDe(const QString &escolha) const;
    // The codes typed into a code filter: empty or "VÁRIOS", one whole
    // number, or (with `lista`) whole numbers separated by ","; else
    // TExcecaoEdit 'Valor inválido para o campo "<label>".', the field to
    // focus.
    void confereCodigos(kv::EditBase *edit, bool lista) const;
    enum class Tipo { Texto, Inteiro, Data };
    struct Item {
        QString nome;
        Tipo tipo;
        QString texto;
        qint64 inteiro = 0;
        QDate data;
        bool ouZero = false;
    };
    const TFormRelFiltro &m_tela;
    QList<Item> m_itens;
};

class TFormRelFiltro : public TFormBase
{
    Q_OBJECT
public:
    // Options of a code filter.
    // SemDescricao: the lookup only searches; no description edit.
    enum OpcaoLookup { Nenhuma = 0, Multi = 1, Letras = 2, SemDescricao = 4 };
    // How the screen runs its report.
    enum class Rota { Visualizador, Gerenciador, GerenciadorGuardado };

    TFormRelFiltro(const QString &nome, const QString &titulo, const QString &cabecalho, QWidget *parent = nullptr);
    ~TFormRelFiltro() override;

    TPanel *Panel5;
    TGroupBox *GroupBox1;
    TPanel *Panel2;
    TBitBtn *bbImprimir;
    TRadioGroup *rgFormato;

    // The controls of the block by name; raises when there is none of the
    // kind asked, so a wrong name in a declaration fails at its first run.
    template <class T>
    T *Controle(const QString &nome) const;

    void FormCreate(TObject *Sender);
    void bbImprimirClick(TObject *Sender);
    // The statement provider of the screen's own code filters.
    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;

    TCriadorLookup *LookupDe(const QString &filtro) const;
    // The label a filter was declared with (its name when it has none).
    QString RotuloDe(const QWidget *controle) const;
    // Whether the control is a code filter of whole numbers: a lookup not
    // declared for letters, or a level of the department chain.
    bool CodigoNumerico(const QWidget *controle) const;
    // The chosen item of a combo or radio group, from 0 (-1: none).
    int IndiceDe(const QString &escolha) const;
    TCriadorLookUpDepartamentalizacao *Departamentos() const { return m_departamentos.get(); }

protected:
    // Declarations, made in the constructor in the block's order.
    // EditX, bbX and EditXDes; the lookup is created on creation.
    TEdit *Lookup(const QString &filtro, const QString &rotulo, const SQLLookup &sql, int opcoes = Nenhuma);
    // The statements made at each call, from other filters or the session.
    TEdit *Lookup(const QString &filtro, const QString &rotulo, std::function<SQLLookup()> sql,
                  int opcoes = Nenhuma);
    // A section, category or subcategory narrowed by the text of the filter
    // above it (LookupNivelPorSuperior); a change above clears this one.
    TEdit *LookupNivel(const QString &filtro, const QString &rotulo, NivelDepartamento nivel,
                       const QString &filtroSuperior);
    // EditSecp, EditCat and EditScat, each narrowed by the text of the
    // level above it (EditDepp for the section), with these labels.
    void NiveisPorSuperior(const QStringList &rotulos);
    // The four levels EditDepp, EditSecp, EditCat, EditScat, each restricted
    // by the codes above it (LookupNivelRestrito).
    void DepartamentosRestritos(const QStringList &rotulos = {QStringLiteral("Departamento"), QStringLiteral("Seção"),
                                                              QStringLiteral("Categoria"),
                                                              QStringLiteral("Subcategoria")});
    // The representative filter of FixaRepresentanteDoUsuario, on creation.
    void RestringeRepresentante(const QString &filtro);
    // A date the form keeps: the creation step leaves it as given.
    void DataGuardada(const QString &picker, const QDate &data);
    // Another run button in the bottom panel, beside "&Imprimir".
    TBitBtn *BotaoExecucao(const QString &nome, const QString &rotulo, std::function<void()> acao);
    // The runner route with a named report: its parameters and the output
    // kind of the format.
    void ExecutaRelatorio(const QString &relatorio, const std::function<void(ParametrosRelatorio &)> &parametros);
    // The last step of the creation, after the lookups and combos.
    virtual void AposCriacao() {}
    TEdit *Texto(const QString &nome, const QString &rotulo, int largura = 120);
    // A value typed the local way ("1.234,50", or "17.5" from the keypad),
    // sent as the runner reads it ("1234.50"); a text that is no number
    // stops the run, naming the field.
    TEdit *TextoValor(const QString &nome, const QString &rotulo);
    // "Dti"+sufixo and "Dtf"+sufixo at the server's date, with the check
    // "cbQualquerdata"+sufixo "Qualquer data" when asked.
    void Periodo(const QString &sufixo, const QString &rotulo, bool qualquerData = false);
    TDateTimePicker *DataUnica(const QString &nome, const QString &rotulo);
    // A whole number typed or stepped.
    QSpinBox *NumeroInteiro(const QString &nome, const QString &rotulo, int minimo, int maximo);
    TCheckBox *Check(const QString &nome, const QString &rotulo, bool marcado);
    TComboBox *Combo(const QString &nome, const QString &rotulo, const QStringList &itens, int padrao = 0);
    // Filled on creation: the fixed items, then the column of every row;
    // the first item is chosen unless asked otherwise.
    TComboBox *ComboConsulta(const QString &nome, const QString &rotulo, const QStringList &primeiros,
                             const QString &sql, const QString &coluna, bool escolhePrimeiro = true);
    TRadioGroup *Radio(const QString &nome, const QString &rotulo, const QStringList &itens, int padrao = 0,
                       int colunas = 1);
    // The four levels department, section, category, subcategory
    // (EditDepp, EditSecp, EditCat, EditScat), bound as one chain.
    void CadeiaDepartamentos(const QStringList &rotulos = {QStringLiteral("Departamento"), QStringLiteral("Seção"),
                                                           QStringLiteral("Categoria"),
                                                           QStringLiteral("Subcategoria")});
    // The sale operations of the checks chkVenda, chkBonif, chkTroca and
    // chkDevol that are ticked, as the quoted list 'VE','BO','TR','DC' ("" for
    // none).
    QString OperacoesSelecionadas() const;

    // The block: checks (false ends the run), the report, the parameters.
    virtual bool Verifica() { return true; }
    virtual QString Relatorio() const = 0;
    virtual void Parametros(ParametrosRelatorio &p) = 0;
    // rgFormato's index to the output kind: 0, 1, 2; any other gives 0.
    virtual int TipoSaida() const;

    Rota RotaExecucao = Rota::Visualizador;
    // The print manager's operation code, on its routes.
    QString Operacao;
    // The print manager's string ends with "&" too.
    bool SeparadorFinal = false;

private:
    struct Codigo {
        QString filtro;
        std::function<SQLLookup()> sql;
        int opcoes;
        TEdit *codigo;
        TEdit *descricao;
        TBitBtn *botao;
        TCriadorLookup *lookup = nullptr;
    };
    struct Consulta {
        TComboBox *combo;
        QStringList primeiros;
        QString sql;
        QString coluna;
        bool escolhe;
    };
    TLabel *rotulo(const QString &texto);
    int proximaLinha(int altura = 24);

    std::vector<Codigo> m_codigos;
    QList<std::pair<QString, QString>> m_dependentes;  // filter above, filter cleared with it
    QStringList m_representantes;
    int m_botoes = 0;
    std::vector<Consulta> m_consultas;
    QList<TDateTimePicker *> m_datas;
    QList<std::pair<TEdit *, QString>> m_valores; // value edit, its label
    QHash<const QWidget *, QString> m_rotulos;     // filter, its label
    bool valoresLegiveis();
    // Runs a report, a filter read as no number refused on the screen
    // (the field named and focused) before anything is printed.
    void executaRecusando(const std::function<void()> &execucao);
    void recusa(QWidget *campo, const QString &mensagem);
    bool m_departamentosPedidos = false;
    std::unique_ptr<TCriadorLookUpDepartamentalizacao> m_departamentos;
    int m_linha = 20;
};

// The control of the block by name; a missing one raises.
QWidget *ControleObrigatorio(const QWidget *tela, const QString &nome, const char *tipo);

template <class T>
T *TFormRelFiltro::Controle(const QString &nome) const
{
    return static_cast<T *>(ControleObrigatorio(this, nome, T::staticMetaObject.className()));
}
