#pragma once
// The text XML generator: appends XML text field by field under the same
// field rules and alert template as the document writer. Used for the small
// service messages that are built as plain text.

#include "dfe/core/TRURoFormatoCampo.h"

#include <QString>
#include <QStringList>
#include <QVariant>

class TGeradorOpcoes
{
public:
    QChar DecimalChar = QLatin1Char('.');
    bool SomenteValidar = false;
    bool IdentarXML = false;
    bool RetirarEspacos = true;
    bool RetirarAcentos = true;
    int TamanhoIdentacao = 3;
    bool SuprimirDecimais = false;
    // Required empty fields as <tag/> rather than <tag></tag>.
    bool TagVaziaNoFormatoResumido = true;
    QString FormatoAlerta = QStringLiteral("TAG:%TAGNIVEL% ID:%ID%/%TAG%(%DESCRICAO%) - %MSG%.");
    QString QuebraLinha;
    int NivelIdentacao = 0;
};

class TGerador
{
public:
    QString ArquivoFormatoXML;
    QString ArquivoFormatoTXT;
    QStringList LayoutArquivoTXT;
    QStringList ListaDeAlertas;
    QString IDNivel;
    TGeradorOpcoes Opcoes;
    // Put before every field and group tag.
    QString Prefixo;
    // The open groups, "<a><b>", for "%TAGNIVEL%" in alerts.
    QString TagNivel;
    // "|a|b|": group tags kept out of TagNivel, and group tags written one
    // indentation level less.
    QString TagsForaDoNivel;
    QString TagsSemIdentacao;

    // An opening tag, or a closing one for a tag that begins with "/". The
    // tag text may carry attributes ("det nItem=\"1\"").
    void GerarGrupo(const QString &TAG, const QString &ID = QString(), bool Identar = true);
    // One field element as text; the attribute is written as given, after a
    // blank. With ParseTextoXML off the value goes in untouched (not even
    // escaped).
    void GerarCampo(TRURoFormatoCampo Tipo, const QString &ID, const QString &TAG, int min, int max,
                    int ocorrencias, const QVariant &valor, const QString &Descricao = QString(),
                    bool ParseTextoXML = true, const QString &Atributo = QString());
    void GerarTexto(const QString &Texto);
    void RegistrarAlerta(const QString &ID, const QString &TAG, const QString &Descricao, const QString &Alerta);

private:
    QString tratarTexto(const QString &texto) const;
    QString recuo() const;
    void atualizarTxtGrupo(const QString &tag, const QString &id);
    void atualizarTxtCampo(const QString &tag, const QString &conteudo);
};
