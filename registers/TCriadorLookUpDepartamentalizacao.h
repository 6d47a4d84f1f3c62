#pragma once
// The four classification code edits of a screen (department, section,
// category, subcategory) bound together: each level's list shows only what
// the levels above allow, a chosen lower level fills the levels above it,
// and a chosen upper level clears the levels below it. Owns no control.

#include <QString>

class QObject;
class QWidget;
class TBitBtn;
class TCriadorLookup;
using TObject = QObject;

// The text of a code edit, plain or data-aware; any other control reads
// as empty and is not written.
QString LerCodigoNivel(QWidget *edit);
void GravarCodigoNivel(QWidget *edit, const QString &texto);

class TCriadorLookUpDepartamentalizacao
{
public:
    TCriadorLookUpDepartamentalizacao(QWidget *depCod, QWidget *depDes, TBitBtn *depBotao, QWidget *secCod,
                                      QWidget *secDes, TBitBtn *secBotao, QWidget *catCod, QWidget *catDes,
                                      TBitBtn *catBotao, QWidget *scatCod, QWidget *scatDes, TBitBtn *scatBotao);

    // 1 by code, 2 the list; the statement of the level whose code edit is
    // the sender, restricted by the codes chosen above it.
    void RetornaSQL(QObject *Sender, quint8 tipo, QString &sql) const;

    void BuscarDepartamento(TObject *Sender);
    void BuscarSecao(TObject *Sender);
    void BuscarCategoria(TObject *Sender);
    void BuscarSubCategoria(TObject *Sender);

    void PreencherCategoria();
    void PreencherSecao();
    void PreencherDepartamento();
    void LimparSecao();
    void LimparCategoria();
    void LimparSubCategoria();

    TCriadorLookup *LookupDepartamento = nullptr;
    TCriadorLookup *LookupSecao = nullptr;
    TCriadorLookup *LookupCategoria = nullptr;
    TCriadorLookup *LookupSubCategoria = nullptr;

private:
    struct Nivel {
        QWidget *codigo;
        QWidget *descricao;
        TBitBtn *botao;
    };
    // Fills `pai` from the child's code with the statement (code, description).
    bool preencher(const Nivel &filho, const Nivel &pai, const QString &sql);
    static void limpar(const Nivel &nivel);
    // " and <coluna> = <code>" when the level's edit holds a code.
    static QString restricao(const Nivel &nivel, const char *coluna);

    Nivel m_dep, m_sec, m_cat, m_scat;
};
