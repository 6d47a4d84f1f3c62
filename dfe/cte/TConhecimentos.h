#pragma once
// The freight documents held by the CT-e component. Each Conhecimento keeps
// its model, the XML last generated, read or processed, the signed XML, the
// alerts of the last generation, the last validation messages and the file
// it was loaded from or saved to. Through the collection the callers
// generate, sign, validate, save, load and print their documents.

#include <QString>

#include <memory>
#include <vector>

class TRURoComponent;

namespace cte {

class TCTe;
class TCTeXmlReader;
class TCTeXmlWriter;
class TConfiguracoesCTe;
class TConhecimentos;
class TRURoCTe;

class Conhecimento
{
public:
    explicit Conhecimento(TConhecimentos &Colecao);
    virtual ~Conhecimento();

    Conhecimento(const Conhecimento &) = delete;
    Conhecimento &operator=(const Conhecimento &) = delete;

    TCTe &CTe() const { return *m_cte; }
    TCTeXmlWriter &XmlWriter() const { return *m_writer; }
    TCTeXmlReader &XmlReader() const { return *m_reader; }

    QString Alertas;
    QString ErroValidacao;
    QString ErroValidacaoCompleto;
    QString NomeArq;

    // The access key: the digits of infCte's Id from its first pair on.
    QString NumID() const;
    int cStat() const;
    QString Msg() const;
    bool Confirmado() const;
    bool Processado() const;

    // The text as last generated, read or processed, always UTF-8 with its
    // declaration. Setting it sets the signed text too when it carries a
    // signature, and clears it otherwise.
    QString XMLDocumento() const { return m_xmlDocumento; }
    void SetXMLDocumento(const QString &XML);
    // Signs first when there is no signed text yet.
    QString XMLAssinado();
    // The signed text as it stands, without signing.
    QString XMLAssinadoAtual() const { return m_xmlAssinado; }

    QString GerarXML();
    // Refuses a document of another company than the certificate's, unless
    // a before-signing handler does the signing.
    void Assinar();
    // Raises ERURoCTeException with the schema's message.
    void Validar();
    // The document as it will be signed, an empty signature in its place,
    // checked against the schemas before anything is signed: raises as
    // Validar does, the writer's alerts first. The generated text stays the
    // unsigned document.
    void ValidarAntesDeAssinar();
    bool LerXML(const QString &XML);
    bool GravarXML(const QString &NomeArquivo = QString(), const QString &PathArquivo = QString());
    void Imprimir();

    QString CalcularNomeArquivo() const;
    QString CalcularPathArquivo();
    QString CalcularNomeArquivoCompleto(const QString &NomeArquivo = QString(), const QString &PathArquivo = QString());

private:
    TRURoCTe &componente() const;
    TConfiguracoesCTe &configuracoes() const;
    [[noreturn]] void falhaValidacao(const QString &Inicio, const QString &Mensagem);
    void validarTexto(const QString &xml);

    TConhecimentos &m_colecao;
    std::unique_ptr<TCTe> m_cte;
    std::unique_ptr<TCTeXmlWriter> m_writer;
    std::unique_ptr<TCTeXmlReader> m_reader;
    QString m_xmlDocumento;
    QString m_xmlAssinado;
};

class TConhecimentos
{
public:
    // The owner must be a CT-e component.
    explicit TConhecimentos(TRURoComponent *AOwner);
    ~TConhecimentos();

    TConhecimentos(const TConhecimentos &) = delete;
    TConhecimentos &operator=(const TConhecimentos &) = delete;

    TRURoCTe &Componente() const { return *m_componente; }
    TConfiguracoesCTe &Configuracoes() const;
    QString GetNamePath() const { return QStringLiteral("Conhecimento"); }

    Conhecimento &Add();
    // Raises the list's index error outside 0 .. Count() - 1.
    Conhecimento &Items(int Index) const;
    Conhecimento &operator[](int Index) const { return Items(Index); }
    int Count() const { return static_cast<int>(m_itens.size()); }
    void Clear();

    void GerarCTe();
    // Every document is checked against the schemas before the first is
    // signed; the first that fails stops the whole batch unsigned.
    void Assinar();
    // Stops at the first document that fails.
    void Validar();

    // One item per document of the text (bare or processed, back to back or
    // apart); true when the collection holds any item afterwards. A text
    // that does not read raises and adds nothing for that document.
    bool LoadFromString(const QString &AXMLString, bool AGerarCTe = false);
    bool LoadFromFile(const QString &CaminhoArquivo, bool AGerarCTe = false);

private:
    TRURoCTe *m_componente = nullptr;
    std::vector<std::unique_ptr<Conhecimento>> m_itens;
};

} // namespace cte
